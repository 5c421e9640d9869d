#!/usr/bin/python3
# Parses each file given as HTML5 with html5lib and prints every parse error, one line each:
# FILE:LINE:COLUMN: ERROR. A file with --fragment before it is parsed as the content of a body.
# Exit status 0 when no file has an error, 1 otherwise, 3 when html5lib is missing.
import sys

try:
    import html5lib
except ImportError:
    print("html5lib is missing (Debian: python3-html5lib)", file=sys.stderr)
    sys.exit(3)

failed = False
fragment = False
for arg in sys.argv[1:]:
    if arg == "--fragment":
        fragment = True
        continue
    with open(arg, "rb") as f:
        data = f.read()
    parser = html5lib.HTMLParser(strict=False)
    if fragment:
        parser.parseFragment(data, container="div", transport_encoding="utf-8")
    else:
        parser.parse(data)
    for (line, column), code, values in parser.errors:
        print("%s:%d:%d: %s %s" % (arg, line, column, code, values or ""))
        failed = True
    fragment = False
sys.exit(1 if failed else 0)
