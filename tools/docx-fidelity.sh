#!/usr/bin/env bash
# Fidelity of the .docx reader: writes Markdown and HTML documents of its own, makes .docx files
# of them with pandoc and LibreOffice, LibreOffice's readings of those as references, and scores
# pennaro-convert against them with ../shared/tools/fidelity.py.
#
#   tools/docx-fidelity.sh CONVERT WORKDIR      e.g. tools/docx-fidelity.sh build-rel/tools/pennaro-convert /tmp/docx-fid
#
# Everything is made under WORKDIR (sources, corpus, references, outputs); nothing in the checkout.
set -euo pipefail
[ $# -eq 2 ] || { sed -n '2,8p' "$0"; exit 2; }
convert=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
repo=$(cd "$(dirname "$0")/.." && pwd)
shared="$repo/../shared/tools"
[ -d "$shared" ] || { echo "docx-fidelity: $shared is missing" >&2; exit 2; }
work=$2
rm -rf "$work"; mkdir -p "$work/src" "$work/corpus/pandoc" "$work/corpus/soffice"

python3 - "$work/src" "$repo/tests/data/pictures/tiny.png" <<'PY'
import os, random, shutil, sys
out, png = sys.argv[1], sys.argv[2]
shutil.copy(png, os.path.join(out, "picture.png"))
rng = random.Random(26)
words = ("river stone harbour lantern meadow quiet archive signal copper orchard winter market "
         "letter engine garden bridge evening paper travel window morning street valley music "
         "history council report season village answer number question").split()
def sentence(n=None):
    n = n or rng.randint(6, 16)
    s = " ".join(rng.choice(words) for _ in range(n))
    return s[0].upper() + s[1:] + rng.choice([".", ".", ".", "?", "!"])
def para(k=None):
    return " ".join(sentence() for _ in range(k or rng.randint(2, 5)))
def inline(text):
    w = text.split(" ")
    for _ in range(3):
        i = rng.randrange(len(w))
        w[i] = rng.choice(["**%s**", "*%s*", "***%s***"]) % w[i]
    return " ".join(w)
for n in range(8):
    md = ["# " + sentence(4)[:-1], "", inline(para()), ""]
    for section in range(3):
        md += ["## " + sentence(3)[:-1], "", inline(para()) + f"[^{section}]", ""]
        md += [f"- {sentence(5)}" for _ in range(3)] + ["    1. " + sentence(4), "    2. " + sentence(4), ""]
        md += ["1. " + sentence(6), "2. " + sentence(6), "3. [" + sentence(3)[:-1] + "](https://example.com/" + str(n) + ")", ""]
        md += ["| " + " | ".join(sentence(2)[:-1] for _ in range(3)) + " |", "|---|---|---|"]
        md += ["| " + " | ".join(sentence(3)[:-1] for _ in range(3)) + " |" for _ in range(3)] + [""]
        md += ["> " + para(2), ""]
        if section == 1 and n % 2 == 0: md += ["![" + sentence(2)[:-1] + "](picture.png)", ""]
    for section in range(3): md += [f"[^{section}]: " + sentence(), ""]
    open(os.path.join(out, f"notes{n}.md"), "w").write("\n".join(md))
for n in range(6):
    h = ["<html><body>", "<h1>" + sentence(4) + "</h1>"]
    for section in range(3):
        h += ["<h2>" + sentence(3) + "</h2>", "<p>" + para() + " <b>" + sentence(3) + "</b> <i>" + sentence(3) + "</i></p>"]
        h += ["<p style='text-align:center'>" + para(2) + "</p>", "<p>" + sentence() + "<br>" + sentence() + "</p>"]
        h += ["<ul>"] + ["<li>" + sentence(4) + "</li>" for _ in range(3)] + ["<li>" + sentence(3) + "<ol><li>" + sentence(3) + "</li><li>" + sentence(3) + "</li></ol></li></ul>"]
        h += ["<table border=1><tr><th>" + sentence(2) + "</th><th>" + sentence(2) + "</th><th>" + sentence(2) + "</th></tr>",
              "<tr><td colspan=2>" + sentence(4) + "</td><td rowspan=2>" + sentence(3) + "</td></tr>",
              "<tr><td>" + sentence(2) + "</td><td>" + sentence(2) + "</td></tr></table>"]
        h += ["<p>" + sentence() + " <a href='http://example.org/" + str(section) + "'>" + sentence(2) + "</a> " + sentence() + "</p>"]
    h += ["</body></html>"]
    open(os.path.join(out, f"page{n}.html"), "w").write("\n".join(h))
PY

cd "$work/src"
for f in *.md *.html; do pandoc "$f" --resource-path="$work/src" -o "$work/corpus/pandoc/${f%.*}-${f##*.}.docx"; done
profile="$work/lo-profile"
for f in *.md; do pandoc "$f" -s --self-contained --metadata title=x -o "$work/src/${f%.md}-md.html" 2>/dev/null; done
soffice -env:UserInstallation=file://"$profile" --headless --norestore --convert-to docx \
  --outdir "$work/corpus/soffice" ./*.html >/dev/null 2>&1
cd "$repo"
"$shared/reference.sh" "$work/corpus" "$work/ref" docx >/dev/null
python3 "$shared/fidelity.py" --ext .docx --corpus "$work/corpus" --ref "$work/ref" --work "$work/out" \
  --json "$work/fidelity.json" --cmd "$convert {in} {out}"
