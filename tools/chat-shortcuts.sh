#!/usr/bin/env bash
# Makes QQ group shortcuts that open the stand-in chat window (testchat), as
# the tests and demo mode use them:
#
#   tools/chat-shortcuts.sh --data-home DIR --program PATH/testchat --log FILE \
#       [--class CLASS] [--open-wechat TITLE]... [--folders] [NAME...]
#
# In DIR (the XDG_DATA_HOME the program then runs with) it registers a MIME
# type for *.lnk (mime/packages, then update-mime-database), a .desktop file
# that runs testchat on the shortcut, and makes it the default handler
# (applications/mimeapps.list). Each NAME becomes DIR/Vorlane/Group/NAME.lnk;
# opened, it shows a chat window of class CLASS (default TXGuiFoundation)
# titled NAME. Each --open-wechat TITLE starts a chat window of class ChatWnd
# with that title now, in the background (its process id is printed).
# With --folders, folders open in a testchat window too (class FileManager,
# titled with the folder's name), where no file manager is installed.
# Whatever the windows send, and every Esc they get, is appended to FILE.
# Meant for a private DIR: there testchat becomes the handler of *.lnk files
# (and with --folders of folders).
#
# Demo mode, with the program's data in $XDG_DATA_HOME: two QQ groups and a
# WeChat chat to broadcast to, and the log to watch:
#   tools/chat-shortcuts.sh --data-home "$XDG_DATA_HOME" \
#       --program build/bin/testchat --log /tmp/chats.log \
#       --open-wechat "Demo chat" "Demo group 1" "Demo group 2"
set -euo pipefail

data_home= program= log= class=TXGuiFoundation
wechat=()
folders=
names=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --data-home) data_home=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --log) log=$2; shift 2 ;;
    --class) class=$2; shift 2 ;;
    --open-wechat) wechat+=("$2"); shift 2 ;;
    --folders) folders=1; shift ;;
    -h|--help) sed -n '2,27p' "$0"; exit 0 ;;
    *) names+=("$1"); shift ;;
  esac
done
if [[ -z $data_home || -z $program || -z $log ]]; then
  echo "usage: $0 --data-home DIR --program PATH/testchat --log FILE [--class CLASS] [--open-wechat TITLE]... [NAME...]" >&2
  exit 2
fi
program=$(realpath "$program")
touch "$log"
log=$(realpath "$log")

# A desktop entry's Exec argument: quoted, with its reserved characters escaped.
exec_arg() {
  local text=${1//\\/\\\\}
  text=${text//\"/\\\"}
  text=${text//\`/\\\`}
  text=${text//\$/\\\$}
  printf '"%s"' "$text"
}

mkdir -p "$data_home/mime/packages" "$data_home/applications"
cat >"$data_home/mime/packages/chat-shortcut.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-ms-shortcut">
    <comment>Chat group shortcut</comment>
    <glob pattern="*.lnk"/>
  </mime-type>
</mime-info>
XML
update-mime-database "$data_home/mime" >/dev/null 2>&1

cat >"$data_home/applications/chat-shortcut-opener.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Stand-in chat window
NoDisplay=true
Exec=$(exec_arg "$program") --log $(exec_arg "$log") --class $(exec_arg "$class") %f
MimeType=application/x-ms-shortcut;
DESKTOP

# Other defaults in an existing list stay as they are.
mimeapps="$data_home/applications/mimeapps.list"
set_default() {
  touch "$mimeapps"
  sed -i "\|^$1=|d" "$mimeapps"
  if grep -q '^\[Default Applications\]' "$mimeapps"; then
    sed -i "/^\[Default Applications\]/a $1=$2" "$mimeapps"
  else
    printf '[Default Applications]\n%s=%s\n' "$1" "$2" >>"$mimeapps"
  fi
}
set_default application/x-ms-shortcut chat-shortcut-opener.desktop

if [[ -n $folders ]]; then
  cat >"$data_home/applications/chat-folder-opener.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Stand-in file manager
NoDisplay=true
Exec=$(exec_arg "$program") --log $(exec_arg "$log") --class FileManager %f
MimeType=inode/directory;
DESKTOP
  set_default inode/directory chat-folder-opener.desktop
fi

group="$data_home/Vorlane/Group"
mkdir -p -m 0700 "$group"
for name in "${names[@]}"; do
  # Not empty: an empty file is typed as empty, not as a shortcut.
  printf 'chat group shortcut: %s\n' "$name" >"$group/$name.lnk"
done

for title in "${wechat[@]}"; do
  "$program" --class ChatWnd --title "$title" --log "$log" >/dev/null 2>&1 &
  echo "$!"
done
