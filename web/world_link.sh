#!/bin/sh
# world_link.sh: the page's link to a world of one file, made by hand (the
# suite's own links are made in web/test/world.test.mjs).
#   web/world_link.sh FILE.raywalk [PAGE]     (PAGE default raywalk.html)
# Prints PAGE#world=B, B the file's bytes in base64url without padding, after
# checking that B decodes to the file again; says on standard error how long
# the link is, and when it is longer than Chromium takes (2 MB).
set -eu
file=${1:?usage: web/world_link.sh FILE.raywalk [PAGE]}
page=${2:-raywalk.html}
[ -f "$file" ] || { echo "world_link.sh: no file '$file'" >&2; exit 1; }
text=$(basenc --base64url -w0 "$file" | tr -d '=')
# base64url without padding decodes once the padding is put back.
padded=$text
while [ $(( ${#padded} % 4 )) -ne 0 ]; do padded="$padded="; done
if ! printf '%s' "$padded" | basenc --base64url -d | cmp -s - "$file"; then
    echo "world_link.sh: '$file' does not come back from its link" >&2
    exit 1
fi
link="$page#world=$text"
printf '%s\n' "$link"
echo "world_link.sh: ${#text} characters after #world= (${#link} in all)" >&2
if [ ${#link} -gt 2097152 ]; then
    echo "world_link.sh: longer than the 2 MB Chromium takes: drop the file on the page instead" >&2
fi
