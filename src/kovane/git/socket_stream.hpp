#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "kovane/git/git2_library.hpp"

namespace kovane::git {

// libgit2 1.5 waits for a silent server without end. The socket stream
// registered here is libgit2's standard stream: the plain connections of HTTP,
// the connection below its TLS stream and the one to a proxy. It gives up on
// connecting, and on each read or write, once the server has been silent for
// the limit of the transfer in progress on the thread (a limit of silence: a
// transfer that keeps moving is never cut).

// Registers the stream; `git` (which must outlive every transfer) gives it
// libgit2's error functions. An error text, empty on success.
std::string registerSocketStream(const Git2Library& git);

// Starts a transfer on this thread: its connections made from now on wait at
// most `stallLimit`, and the time-out of an earlier transfer is forgotten.
// With `trace`, each connection the transfer makes (and its outcome) and the
// first line of each HTTP request sent in the clear over one are handed to it
// as "git: ..." lines; a request inside TLS is not seen here.
using TransferTrace = std::function<void(const std::string&)>;
void beginTransfer(std::chrono::milliseconds stallLimit, TransferTrace trace = {});

// Why this thread's transfer timed out, empty when it did not. libgit2's TLS
// stream replaces the stream's error text with one of its own, so the client
// takes the time-out from here.
std::string transferTimeOut();

}  // namespace kovane::git
