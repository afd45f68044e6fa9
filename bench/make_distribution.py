"""A distribution-sized archive for the benchmarks: small text files in the
home template, jars of 50 KB to 2 MB, a few runtime images of 20 to 40 MB, start
scripts and symbolic links, below the top folder kovane-zolt-linux-sdk-7.0.0/.

    make_distribution.py OUTPUT [--home-files N] [--jars N]

The defaults (2,000 home files, 350 jars) make the archive of bench/unzip.sh;
the same arguments always make the same bytes.
"""
import argparse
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


def main(output, home_files, jars):
    rng = random.Random(20240102)
    pool = word_pool(rng, 4 * 1024 * 1024)
    top = "kovane-zolt-linux-sdk-7.0.0/"
    total = 0
    with zipfile.ZipFile(output, "w") as archive:
        add(archive, top, b"", stat.S_IFDIR | 0o755)
        for folder in range((home_files + 49) // 50):
            base = f"{top}home/config/part{folder:02}/"
            add(archive, base, b"", stat.S_IFDIR | 0o755)
            for index in range(min(50, home_files - folder * 50)):
                data = text(rng, pool, rng.randint(1024, 20 * 1024))
                add(archive, f"{base}file{index:03}.properties", data, stat.S_IFREG | 0o644)
                total += len(data)
        for index in range(jars):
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
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--home-files", type=int, default=2000)
    parser.add_argument("--jars", type=int, default=350)
    arguments = parser.parse_args()
    main(arguments.output, arguments.home_files, arguments.jars)
