"""check_links.py FOLDER: every relative link of every Markdown page under
FOLDER leads to a file that is there, and every #anchor to a heading of its
page (as GitHub makes anchors of headings). Prints each broken link and exits
1 when there is one."""

import os
import re
import sys

LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")


def anchors(path):
    """The anchors of a page's headings: lower case, punctuation dropped,
    blanks as hyphens, a repeated one numbered."""
    seen, found = {}, set()
    fence = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("```"):
                fence = not fence
            match = None if fence else HEADING.match(line)
            if not match:
                continue
            slug = re.sub(r"[^\w\- ]", "", match.group(1).lower()).replace(" ", "-")
            count = seen.get(slug, 0)
            seen[slug] = count + 1
            found.add(slug if count == 0 else f"{slug}-{count}")
    return found


def main(folder):
    broken = []
    for top, _, files in os.walk(folder):
        for name in files:
            if not name.endswith(".md"):
                continue
            page = os.path.join(top, name)
            with open(page, encoding="utf-8") as f:
                text = re.sub(r"```.*?```", "", f.read(), flags=re.S)
            for target in LINK.findall(text):
                if re.match(r"[a-z]+:", target):
                    continue  # http:, https:, mailto:
                file, _, anchor = target.partition("#")
                where = os.path.normpath(os.path.join(top, file)) if file else page
                if not os.path.exists(where):
                    broken.append(f"{page}: {target}: no {where}")
                elif anchor and where.endswith(".md") and anchor not in anchors(where):
                    broken.append(f"{page}: {target}: no heading #{anchor} in {where}")
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
