#!/usr/bin/env bash
# Runs the completion functions as bash would on a command line and checks what they offer.
# usage: bash_completion_test.sh COMPLETION_DIR PROGRAM...
# Each PROGRAM is a built binary; its --help lists the options its completion must offer.
set -uo pipefail
export LC_ALL=C.UTF-8
completions=$1
shift

library=/usr/share/bash-completion/bash_completion
if [[ ! -r $library ]]; then
    echo "bash-completion is not installed ($library): scripts/install-deps.sh installs it" >&2
    exit 1
fi
source "$library"
for program in "$@"; do
    source "$completions/$(basename "$program")"
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A /dev of our own: serial devices, consoles that are no serial ports, a stable by-id link.
mkdir -p "$tmp/dev/serial/by-id" "$tmp/dev/pts"
touch "$tmp/dev/"{ttyS0,ttyS1,ttyUSB0,ttyACM0,tty,tty0,tty12,ttyprintk,console} "$tmp/dev/pts/5"
ln -s ../../ttyUSB0 "$tmp/dev/serial/by-id/usb-Maker_Adapter_A1-if00-port0"
_busaddr_devdir=$tmp/dev
# Files for bussim's file options.
mkdir -p "$tmp/files/site"
touch "$tmp/files/"{inst.json,inst.txt,notes.log}

# compopt only works while bash completes; record what is asked of it instead.
compopt() { COMPOPT+=" $*"; }

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Splits a line as bash does for completion (at blanks, and at ':' and '=', which become words of
# their own) and runs the program's completion function with the cursor at the end.
complete_line() {
    local line=$1 word="" char i
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        char=${line:i:1}
        if [[ $char == " " ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            word=""
        elif [[ $char == [:=] ]]; then
            [[ -n $word && $word != [:=]* ]] && { COMP_WORDS+=("$word"); word=""; }
            word+=$char
        else
            [[ $word == [:=]* ]] && { COMP_WORDS+=("$word"); word=""; }
            word+=$char
        fi
    done
    COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    COMPOPT=""
    local function
    function=$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
}

# What the completion offered, sorted, one line.
offered() { printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd' ' -; }

# line | what must be offered, exactly (sorted, blank-separated; empty: nothing)
exactly=(
    "busaddr --|--converter --help --serial --version"
    "busaddr --s|--serial"
    "busaddr --serial ttyU|ttyUSB0"
    "busaddr --serial=ttyU|ttyUSB0"
    "busaddr --serial 1|1 10 11 12 13 14 15 16 17 18 19"
    "busaddr --serial tty|ttyACM0 ttyS0 ttyS1 ttyUSB0"
    "busaddr --serial r|rfc2217://"
    "busaddr --serial rfc2217:|//"
    "busaddr --serial rfc2217://|"
    "busaddr --serial rfc2217://10.0.0.5:|"
    "busaddr --serial $tmp/dev/serial/by-id/u|$tmp/dev/serial/by-id/usb-Maker_Adapter_A1-if00-port0"
    "busaddr --serial $tmp/dev/pts/|$tmp/dev/pts/5"
    "busaddr --converter |"
    "busaddr --converter 192.168.1.200:1001 --|--help --version"
    "busaddr --serial 3 --|--help --version"
    "busaddr --help |"
    "busaddr-cli |check-port identity journal list search sensor sensor-find-set sensor-set set-address survey"
    "busaddr-cli --|--converter --force --help --json --serial --version"
    "busaddr-cli --converter 127.0.0.1:10001 se|search sensor sensor-find-set sensor-set set-address"
    "busaddr-cli --converter 127.0.0.1:10001 --|--force --help --json --version"
    "busaddr-cli --serial ttyU|ttyUSB0"
    "busaddr-cli --serial=ttyU|ttyUSB0"
    "busaddr-cli --serial 3 list --|--help --json --version"
    "busaddr-cli --serial 3 set-address 10 11 --f|--force"
    "busaddr-cli --serial 3 identity |"
    "busaddr-cli check-port ttyA|ttyACM0"
    "busaddr-cli check-port ttyACM0 |"
    "busaddr-cli --json journal |"
    "busaddr-cli --serial 3 -- identity --|"
    "bussim --|--config --echo --help --journal --listen --no-wire-timing --pty --punctual --state"
    "bussim --p|--pty --punctual"
    "bussim --listen 127.0.0.1:0 --pty --|--config --echo --help --journal --no-wire-timing --punctual --state"
    "bussim --listen=127.0.0.1:0 --l|"
    "bussim --listen |"
    "bussim --listen 127.0.0.1:|"
    "bussim --config $tmp/files/|$tmp/files/inst.json $tmp/files/site"
    "bussim --config=$tmp/files/i|$tmp/files/inst.json"
    "bussim --journal $tmp/files/|$tmp/files/inst.json $tmp/files/inst.txt $tmp/files/notes.log $tmp/files/site"
    "bussim --state $tmp/files/n|$tmp/files/notes.log"
)
for case in "${exactly[@]}"; do
    line=${case%%|*}
    want=${case#*|}
    complete_line "$line"
    got=$(offered)
    [[ $got == "$want" ]] || fail "'$line' offered '$got', expected '$want'"
done

# The whole list after --serial: numbers 1-20, serial devices by name, by-id paths, the RFC 2217
# prefix; never a console.
complete_line "busaddr --serial "
got=" $(offered) "
for want in 1 20 ttyS0 ttyUSB0 ttyACM0 "$tmp/dev/serial/by-id/usb-Maker_Adapter_A1-if00-port0" rfc2217://; do
    [[ $got == *" $want "* ]] || fail "'busaddr --serial ' does not offer $want: $got"
done
for unwanted in 0 21 tty tty0 tty12 ttyprintk console; do
    [[ $got == *" $unwanted "* ]] && fail "'busaddr --serial ' offers $unwanted: $got"
done

# The prefix alone is completed without a space after it, so the host follows at once.
complete_line "busaddr --serial rf"
[[ $COMPOPT == *"-o nospace"* ]] || fail "rfc2217:// is completed with a space after it"
complete_line "busaddr --serial ttyU"
[[ $COMPOPT == *nospace* ]] && fail "ttyUSB0 is completed without a space after it"

# Every long option a program's --help lists is offered (--help-all is Qt's, which busaddr's
# window does not act on, so it is left out).
for program in "$@"; do
    name=$(basename "$program")
    complete_line "$name --"
    got=" $(offered) "
    for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        [[ $option == --help-all ]] && continue
        [[ $got == *" $option "* ]] || fail "$name's completion lacks $option, which its --help lists"
    done
done

if ((failures > 0)); then
    echo "$failures failed" >&2
    exit 1
fi
echo "all completions as expected"
