#!/usr/bin/env bash
# Extraction of a distribution-sized archive: the tool's Unzip (through
# tools/kovane_unzip_bench.cpp, built from the same code) against `bsdtar -xf`
# and `unzip -q`, in the same run, each into a fresh folder, with all cores and
# again on two (taskset -c 0,1). Reports the median wall time of several runs
# and the largest peak memory, from /usr/bin/time -v.
# Goals: at most half of bsdtar's time with 8 or more cores, at most 1.15 times
# bsdtar's on two cores, peak memory under 32 MB.
#
#   bench/unzip.sh [build folder]      (default: build/release)
#
# The archive (about 300 MB unpacked in some 2,400 entries: small text files,
# jars of 50 KB to 2 MB, a few files of 20 to 40 MB, symbolic links) is made
# once with python3's zipfile and kept in $KOVANE_BENCH_CACHE (default
# ~/.cache/kovane-bench). Runs: $RUNS (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${RUNS:-5}
cache=${KOVANE_BENCH_CACHE:-$HOME/.cache/kovane-bench}
for tool in bsdtar unzip taskset python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (libarchive-tools, unzip, util-linux, python3)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing: apt-get install time" >&2; exit 1; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target kovane_unzip_bench >/dev/null
bench="$build/kovane_unzip_bench"

mkdir -p "$cache"
archive="$cache/kovane-zolt-linux-sdk-7.0.0-v2.zip"
if [ ! -f "$archive" ]; then
  python3 - "$archive.part" <<'PYTHON'
import random
import stat
import sys
import zipfile
import zlib

WORDS = ("server node repository content index snapshot module bundle service config "
         "property value request answer task status version folder archive session "
         "public private static final class import package return string integer").split()


def word_pool(rng, size):
    lines = []
    length = 0
    while length < size:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 14))) + "\n"
        lines.append(line)
        length += len(line)
    return "".join(lines).encode()


def text(rng, pool, size):
    # Slices of a pool larger than deflate's window: compresses like prose.
    out = bytearray()
    while len(out) < size:
        start = rng.randrange(0, len(pool) - 65536)
        out += pool[start:start + rng.randint(4096, 65536)]
    return bytes(out[:size])


def jar(rng, pool, size):
    # Laid out as a jar is: per class a header with its name, then its deflated
    # bytes; some resources stored as they are; the names again at the end.
    out = bytearray()
    names = []
    while len(out) < size:
        name = "com/kovane/zolt/" + "/".join(rng.choice(WORDS) for _ in range(3)) + f"{len(names)}.class"
        names.append(name)
        out += b"PK\x03\x04" + bytes(26) + name.encode()
        body = text(rng, pool, rng.randint(1024, 12 * 1024))
        out += body if rng.random() < 0.04 else zlib.compress(body, 6)
    for name in names:
        out += b"PK\x01\x02" + bytes(42) + name.encode()
    return bytes(out[:size])


def add(archive, name, data, mode):
    info = zipfile.ZipInfo(name, date_time=(2024, 1, 2, 3, 4, 6))
    info.create_system = 3
    info.external_attr = mode << 16
    info.compress_type = zipfile.ZIP_STORED if stat.S_ISLNK(mode) else zipfile.ZIP_DEFLATED
    archive.writestr(info, data, compresslevel=6)


def main(output):
    rng = random.Random(20240102)
    pool = word_pool(rng, 4 * 1024 * 1024)
    top = "kovane-zolt-linux-sdk-7.0.0/"
    total = 0
    with zipfile.ZipFile(output, "w") as archive:
        add(archive, top, b"", stat.S_IFDIR | 0o755)
        for folder in range(40):
            base = f"{top}home/config/part{folder:02}/"
            add(archive, base, b"", stat.S_IFDIR | 0o755)
            for index in range(50):
                data = text(rng, pool, rng.randint(1024, 20 * 1024))
                add(archive, f"{base}file{index:03}.properties", data, stat.S_IFREG | 0o644)
                total += len(data)
        for index in range(350):
            size = int(50 * 1024 * (40 ** rng.random()))  # 50 KB to 2 MB, most of them small
            data = jar(rng, pool, size)
            add(archive, f"{top}lib/module{index:03}.jar", data, stat.S_IFREG | 0o644)
            total += len(data)
        for index, size in enumerate((36, 30, 24, 20)):
            # Half text, half deflated data: a runtime image compresses partly.
            half = size * 1024 * 1024 // 2
            data = text(rng, pool, half) + jar(rng, pool, half)
            add(archive, f"{top}jdk/lib/image{index}", data, stat.S_IFREG | 0o644)
            total += len(data)
        for index in range(6):
            add(archive, f"{top}bin/run{index}.sh", text(rng, pool, 2000), stat.S_IFREG | 0o755)
        for index in range(40):
            add(archive, f"{top}lib/current{index:02}.jar", f"module{index:03}.jar".encode(), stat.S_IFLNK | 0o777)
        entries = len(archive.infolist())
    print(f"{output}: {entries} entries, {total / 1e6:.0f} MB unpacked", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1])
PYTHON
  mv "$archive.part" "$archive"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat "$archive" >/dev/null  # every tool reads it from the page cache

# One timed extraction into a fresh folder: prints "seconds kilobytes".
measure() {
  local target="$work/out" log="$work/time.log"
  rm -rf "$target" && mkdir "$target"
  /usr/bin/time -v -o "$log" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; cat "$log" >&2; exit 1; }
  local wall rss
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
  echo "$wall $rss"
}

# Median wall time and largest peak memory of $runs extractions.
series() {
  local label=$1 cores=$2; shift 2
  local results=()
  measure "$@" >/dev/null  # warm-up
  for _ in $(seq "$runs"); do results+=("$(measure "$@")"); done
  printf '%s\n' "${results[@]}" | sort -n | awk -v label="$label" -v cores="$cores" -v n="$runs" '
    { wall[NR] = $1; if ($2 > rss) rss = $2 }
    END { printf "%-8s %-6s %8.2f s %8.1f MB\n", label, cores, wall[int((n + 1) / 2)], rss / 1024 }'
}

out="$work/out"
cores=$(nproc)
echo "$(unzip -Z1 "$archive" | wc -l) entries, $(unzip -Zt "$archive" | sed -n 's/.* \([0-9]*\) bytes uncompressed.*/\1/p' | awk '{ printf "%.0f", $1 / 1e6 }') MB unpacked, $(du -m "$archive" | cut -f1) MB archive; $cores cores"
printf '%-8s %-6s %10s %11s\n' tool cores wall "peak memory"
for set in all two; do
  if [ $set = all ]; then pin=(); label=$cores; else pin=(taskset -c 0,1); label=2; fi
  series kovane "$label" "${pin[@]}" "$bench" "$archive" "$out"
  series bsdtar "$label" "${pin[@]}" bsdtar -xf "$archive" -C "$out"
  series unzip "$label" "${pin[@]}" unzip -q "$archive" -d "$out"
done
