# Writes a dump result of some 3 MB (thousands of repositories with their
# branches and errors) to the file named by the first argument.
import json, random, sys
random.seed(7)
repositories = []
while True:
    for _ in range(100):
        n = len(repositories)
        branches = [{"branch": name, "successful": random.randint(0, 100000),
                     "errors": [{"message": "Failed to dump node /content/site-%d/page-%d: <binary> missing" % (n, e)}
                                for e in range(random.randint(0, 6))]}
                    for name in ("draft", "master", "archive", "preview")]
        repositories.append({"repositoryId": "com.kovane.app%d" % n, "versions": random.randint(0, 10**6),
                             "branches": branches})
    text = json.dumps({"repositories": repositories})
    if len(text) > 3 * 1024 * 1024:
        break
open(sys.argv[1], "w").write(text)
