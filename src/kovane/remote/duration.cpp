#include "kovane/remote/duration.hpp"

namespace kovane::remote {

std::string formatDuration(std::chrono::seconds duration) {
  long long total = duration.count();
  std::string out;
  unsigned long long magnitude =
      total < 0 ? 0ULL - static_cast<unsigned long long>(total) : static_cast<unsigned long long>(total);
  if (total < 0) out += '-';
  unsigned long long hours = magnitude / 3600;
  unsigned long long minutes = magnitude / 60 % 60;
  unsigned long long seconds = magnitude % 60;
  if (hours > 0) out += std::to_string(hours) + "h";
  if (hours > 0 || minutes > 0) out += std::to_string(minutes) + "m";
  out += std::to_string(seconds) + "s";
  return out;
}

}  // namespace kovane::remote
