#!/usr/bin/env bash
# What only root can arrange, on a small file system of the test's own (a
# tmpfs in a private mount namespace):
# - a full disk never costs the user a file: qv32 -o, qv32 -i on a file with
#   two names, and windent each fail with the reason, leave the original
#   byte for byte and leave no temporary file behind;
# - a device given as output is written, never renamed over;
# - an endless stream (a zero device) is refused, never an abort: by qv32
#   as too large to hold, by windent, which streams, as binary data;
# - a user who cannot give a new file the owner of the old one gets the
#   file rewritten in place, its owner kept; a file the user may not write
#   is refused as read-only; a folder that cannot be locked only warns.
# Arguments: qv32 QVINDENT.so windent.exe. Exits 77 (skipped) without root
# or mount namespaces.
set -u
if [ -z "${QV_IN_NAMESPACE:-}" ]; then
  if [ "$(id -u)" != 0 ] || ! unshare -m true 2>/dev/null; then
    echo "skipped: needs root and unshare -m for a small file system of its own"
    exit 77
  fi
  exec env QV_IN_NAMESPACE=1 unshare -m "$0" "$@"
fi
mount --make-rprivate / || exit 77

qv32="$1" module="$2" windent="$3"
work="$(mktemp -d)"
trap 'umount "$work/disk" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/install" "$work/user" "$work/disk"
cp "$qv32" "$work/install/qv32"
cp "$module" "$work/install/QVINDENT.so"
cp "$windent" "$work/install/windent.exe"
mount -t tmpfs -o size=1m tmpfs "$work/disk" || exit 77
cd "$work/user"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect() {  # name, wanted status, got status, message wanted in stderr (empty: none), stderr
  [ "$3" = "$2" ] || fail "$1: status $3, wanted $2"
  if [ -z "$4" ]; then
    [ ! -s "$5" ] || fail "$1: stderr holds: $(cat "$5")"
  else
    grep -qF -- "$4" "$5" || fail "$1: stderr lacks '$4': $(cat "$5")"
  fi
}
leftovers() {  # name, folder, files expected
  local name="$1" folder="$2"
  shift 2
  local found
  found="$(cd "$folder" && ls -A | sort | tr '\n' ' ')"
  local wanted
  wanted="$(printf '%s\n' "$@" | sort | tr '\n' ' ')"
  [ "$found" = "$wanted" ] || fail "$name: $folder holds '$found', wanted '$wanted'"
}
avail() { df --output=avail -B1 "$work/disk" | tail -1 | tr -d ' '; }
fill_leaving() {  # bytes to leave free
  rm -f "$work/disk/filler"
  local size=$(( $(avail) - $1 ))
  [ "$size" -gt 0 ] && head -c "$size" /dev/zero > "$work/disk/filler" 2>/dev/null
}

messy() { for i in $(seq 1 "$1"); do printf 'int f%d(void)\n{\nreturn %d;\n}\n' "$i" "$i"; done; }
messy 6000 > big.c
"$work/install/windent.exe" big.c tidy.c || fail "windent on big.c"

# 1. -o OUT on a full disk: OUT keeps its text.
printf 'the original output\n' > "$work/disk/out.c"
cp "$work/disk/out.c" original-out
fill_leaving 8192
"$work/install/qv32" -o "$work/disk/out.c" big.c 2> err; status=$?
expect "-o on a full disk" 3 "$status" "out.c: cannot write: No space left on device; " err
cmp -s "$work/disk/out.c" original-out || fail "-o on a full disk: OUT changed"
leftovers "-o on a full disk" "$work/disk" out.c filler

# 2. -i on a file with a second name: the new text fits beside it, but the
# room to rewrite the file in place does not; the file stays as it was.
rm -f "$work/disk/"*
cp big.c "$work/disk/two-names.c"
ln "$work/disk/two-names.c" "$work/disk/other-name.c"
new=$(stat -c %s tidy.c)
old=$(stat -c %s big.c)
fill_leaving $(( new + (new - old) / 2 ))
"$work/install/qv32" -i "$work/disk/two-names.c" 2> err; status=$?
expect "-i with two names on a full disk" 3 "$status" "two-names.c: cannot write: No space left on device" err
cmp -s "$work/disk/two-names.c" big.c || fail "-i with two names: the file changed"
cmp -s "$work/disk/other-name.c" big.c || fail "-i with two names: the other name changed"
leftovers "-i with two names on a full disk" "$work/disk" two-names.c other-name.c filler

# 3. -i with the current folder on the full disk: the module cannot write
# its input file; FILE stays as it was and no temporary is left.
rm -f "$work/disk/"*
cp big.c "$work/disk/file.c"
fill_leaving 4096
(cd "$work/disk" && "$work/install/qv32" -i file.c) 2> err; status=$?
expect "-i in a full folder" 1 "$status" "Unable to write selection to temporary file. " err
cmp -s "$work/disk/file.c" big.c || fail "-i in a full folder: FILE changed"
leftovers "-i in a full folder" "$work/disk" file.c filler

# 4. windent with its output on the full disk.
rm -f "$work/disk/"*
fill_leaving 8192
"$work/install/windent.exe" big.c "$work/disk/out.c" 2> err; status=$?
expect "windent on a full disk" 1 "$status" "out.c: cannot write: No space left on device" err
leftovers "windent on a full disk" "$work/disk" filler

# 5. A device as windent's output (a null device made on this file system).
rm -f "$work/disk/"*
mknod -m 666 "$work/disk/null" c 1 3 || fail "cannot make a device"
"$work/install/windent.exe" big.c "$work/disk/null" 2> err; status=$?
expect "windent to a device" 0 "$status" "" err
[ -c "$work/disk/null" ] || fail "windent to a device: it is no longer a device"
leftovers "windent to a device" "$work/disk" null

# 6. An endless stream under a limit on memory: a clear error.
if ldd "$work/install/qv32" 2>/dev/null | grep -q libasan; then
  echo "the sanitizers reserve more memory than the limit allows: the endless stream is skipped"
else
  rm -f "$work/disk/"*
  mknod -m 444 "$work/disk/zero" c 1 5 || fail "cannot make a device"
  prlimit --as=2000000000 "$work/install/qv32" "$work/disk/zero" > /dev/null 2> err; status=$?
  expect "qv32 on an endless stream" 2 "$status" "zero: cannot read: the file is too large to hold in memory" err
  prlimit --as=2000000000 "$work/install/windent.exe" "$work/disk/zero" out.c 2> err; status=$?
  expect "windent on an endless stream" 3 "$status" "zero: left unchanged: it is binary data" err
  [ ! -e out.c ] || fail "windent on an endless stream: wrote out.c"
fi

# 7. A user who may write a file of root's, but cannot give a new file to
# root: the file is rewritten in place and stays root's. One the user may
# not write is refused.
if command -v setpriv >/dev/null; then
  rm -f "$work/disk/"*
  chmod 0777 "$work/disk"
  chmod 0755 "$work" "$work/install"
  chmod 0644 "$work/install/"*
  chmod 0755 "$work/install/qv32" "$work/install/windent.exe"
  cp big.c "$work/disk/shared.c"
  chmod 0666 "$work/disk/shared.c"
  cp big.c "$work/disk/roots.c"
  chmod 0644 "$work/disk/roots.c"
  as_nobody() { (cd "$work/disk" && setpriv --reuid=65534 --regid=65534 --clear-groups "$@"); }
  as_nobody "$work/install/qv32" -i shared.c 2> err; status=$?
  expect "-i on another user's file" 0 "$status" "" err
  cmp -s "$work/disk/shared.c" tidy.c || fail "-i on another user's file: not rewritten"
  [ "$(stat -c %u:%g:%a "$work/disk/shared.c")" = 0:0:666 ] ||
    fail "-i on another user's file: owner or mode changed: $(stat -c %u:%g:%a "$work/disk/shared.c")"
  as_nobody "$work/install/qv32" -i roots.c 2> err; status=$?
  expect "-i on a file the user may not write" 3 "$status" "roots.c is read-only" err
  cmp -s "$work/disk/roots.c" big.c || fail "-i on a file the user may not write: changed"
  leftovers "-i on other users' files" "$work/disk" shared.c roots.c

  # 8. A folder the user may write but not read cannot be locked: the run
  # goes ahead, with a warning.
  cp big.c "$work/disk/shared.c"
  chmod 0333 "$work/disk"
  as_nobody "$work/install/qv32" -i shared.c 2> err; status=$?
  expect "-i in an unreadable folder" 0 "$status" "cannot lock the folder: Permission denied; runs in this folder at once are not kept apart" err
  cmp -s "$work/disk/shared.c" tidy.c || fail "-i in an unreadable folder: not rewritten"
  chmod 0777 "$work/disk"
  leftovers "-i in an unreadable folder" "$work/disk" shared.c roots.c
else
  echo "setpriv is missing: the cases of another user's files are skipped"
fi

[ "$failures" = 0 ] && echo "all cases passed"
[ "$failures" = 0 ]
