#!/bin/bash
# The installed program, as a user meets it: installed below a prefix that
# nobody writes to, run with a home folder and XDG folders of its own.
#
#   install_test.sh STEP BUILD_DIR SOURCE_DIR WORK_DIR
#
# STEP "setup" installs into WORK_DIR/prefix and notes every file of it; the
# other steps use that installation and check that it stays as it was.
set -euo pipefail
step=$1 build=$(realpath "$2") source=$(realpath "$3") work=$(realpath -m "$4")
prefix=$work/prefix

fail() { echo "FAIL: $*" >&2; exit 1; }

# A fresh home with the XDG variables pointing into it.
user_env() {
    local home=$work/home-$step
    rm -rf "$home"
    mkdir -p "$home/run"
    chmod 0700 "$home/run"
    export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
    export XDG_RUNTIME_DIR=$home/run XDG_CACHE_HOME=$home/cache XDG_STATE_HOME=$home/state
    unset XDG_DOCUMENTS_DIR
    export QT_QPA_PLATFORM=offscreen
    export PATH=$prefix/bin:$PATH
}

manifest() { (cd "$prefix" && find . -printf '%p %y %s %T@\n' | sort); }

untouched() {
    diff <(manifest) "$work/manifest" >&2 || fail "the installation changed"
}

first_template() {
    find "$prefix/share/velmora/Template/A4" -name '*.tda' | sort | head -n 1
}

# Mean and spread of a picture's grey levels, for "is anything drawn at all".
not_blank() {
    local sd
    sd=$(convert "$1" -colorspace Gray -format '%[fx:standard_deviation]' info:)
    awk -v sd="$sd" 'BEGIN { exit !(sd > 0.02) }' || fail "$1 is blank (spread $sd)"
}

# A file as Debian wants it compressed: gzip at its best ratio (the XFL byte
# says 2) and without the name and time stamp (-n: no FNAME flag, MTIME 0),
# so two builds give the same bytes.
gzipped_9n() {
    local header
    gzip -t "$1" 2>/dev/null || fail "$1 is not gzip"
    header=$(head -c 10 "$1" | od -An -tx1 | tr -d ' \n')
    [ $((0x${header:6:2} & 0x08)) = 0 ] || fail "$1 keeps its file name (gzip without -n)"
    [ "${header:8:8}" = 00000000 ] || fail "$1 keeps a time stamp (gzip without -n)"
    [ "${header:16:2}" = 02 ] || fail "$1 is not compressed with -9"
}

# The main categories of the desktop menu specification; an entry in more
# than one shows up in each of those menus.
main_categories='AudioVideo Audio Video Development Education Game Graphics Network Office Science Settings System Utility'

case $step in
setup)
    [ ! -d "$work" ] || chmod -R u+w "$work"
    rm -rf "$work"
    mkdir -p "$work"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    for f in bin/velmora bin/velmora-tool lib/velmora/libdlgpack.so lib/velmora/libprtpack.so \
             lib/velmora/libtxtpack.so lib/velmora/libgfxpack.so lib/velmora/libfontpack.so \
             share/velmora/settings/outmessage.txt share/velmora/settings/stImage.ims \
             share/velmora/HolidayList/holiday.dat share/applications/velmora.desktop \
             share/mime/packages/velmora.xml share/thumbnailers/velmora.thumbnailer \
             share/metainfo/org.velmora.Velmora.metainfo.xml share/man/man1/velmora.1.gz \
             share/man/man1/velmora-tool.1.gz share/icons/hicolor/48x48/apps/velmora.png \
             share/icons/hicolor/256x256/apps/velmora.png share/doc/velmora/copyright \
             share/doc/velmora/changelog.gz; do
        [ -f "$prefix/$f" ] || fail "not installed: $f"
    done
    [ -d "$prefix/share/velmora/recordfile" ] || fail "no shipped record folder"
    # The sample record files, the CSV ones converted to CP932 as they are
    # read (the repository keeps them as UTF-8).
    for f in 住所録.csv 住所録_見出し付き.csv 住所録.vcf 名簿.csv 名簿_見出し付き.csv 名簿.xlsx 名簿.ods; do
        [ -f "$prefix/share/velmora/recordfile/$f" ] || fail "not installed: recordfile/$f"
    done
    iconv -f CP932 -t UTF-8 "$prefix/share/velmora/recordfile/住所録.csv" | grep -q '^1,000-0001,例県' ||
        fail "recordfile/住所録.csv is not the CP932 sample"
    [ ! -e "$prefix/share/velmora/recordfile/住所録.csv.utf8" ] || fail "installed the UTF-8 source"
    # Nothing of a user's or of a run of the build's program goes along.
    for d in UserData temp settings/settings.ini; do
        [ ! -e "$prefix/share/velmora/$d" ] || fail "installed: $d"
    done
    [ -z "$(find "$prefix" -name .keep)" ] || fail "installed placeholder files"
    chmod -R a-w "$prefix"
    manifest >"$work/manifest"
    ;;
tool-cli)
    user_env
    velmora-tool --version | grep -q '^velmora-tool [0-9]' || fail "no version"
    # Read whole first: grep -q leaves at its first match, and a help text
    # longer than one pipe write then ends the tool with SIGPIPE.
    velmora-tool --help >"$work/help" || fail "help failed"
    grep -q thumbnail "$work/help" || fail "help does not name thumbnail"
    # The files it names are the installed ones, not a build folder's.
    grep -qF "$prefix/share/velmora/settings/carddata.cdd" "$work/help" ||
        fail "help does not name the installed card paper list"
    grep -qF "$XDG_STATE_HOME/velmora/history.sqlite" "$work/help" ||
        fail "help does not name the history in the state folder"
    untouched
    ;;
tool-render)
    user_env
    tpl=$(first_template)
    [ -n "$tpl" ] || fail "no A4 template installed"
    velmora-tool render "$tpl" "$HOME/page.png" --print-dpi 40 --year 2027 --month 4
    [ "$(identify -format '%wx%h' "$HOME/page.png")" = "330x467" ] || fail "A4 at 40 dpi"
    not_blank "$HOME/page.png"
    untouched
    ;;
thumbnailer)
    # The thumbnailer entry as a file manager runs it.
    user_env
    tpl=$(first_template)
    exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/thumbnailers/velmora.thumbnailer")
    cmd=${exec_line//%i/$tpl}
    cmd=${cmd//%o/$HOME/thumb.png}
    cmd=${cmd//%s/256}
    eval "$cmd"
    size=$(identify -format '%w %h' "$HOME/thumb.png")
    read -r w h <<<"$size"
    [ "$h" = 256 ] && [ "$w" -lt 256 ] && [ "$w" -gt 150 ] || fail "thumbnail is $size"
    not_blank "$HOME/thumb.png"
    untouched
    ;;
program-cli)
    user_env
    velmora --version | grep -q '^velmora [0-9]' || fail "no version"
    velmora --help >"$HOME/help" || fail "help failed"
    grep -q 'FILE' "$HOME/help" || fail "no help"
    grep -qF "$XDG_STATE_HOME/velmora/history.sqlite" "$HOME/help" ||
        fail "velmora's help does not name the history in the state folder"
    grep -qF "$prefix/share/velmora/settings/carddata.cdd" "$HOME/help" ||
        fail "velmora's help does not name the installed card paper list"
    # An unknown option, with one dash or two, says so and how to call the
    # program, and never opens the window.
    for opt in --bogus -x --no-splashy --save-and-quit; do
        status=0
        timeout 60 velmora "$opt" >"$HOME/out" 2>"$HOME/err" || status=$?
        [ "$status" = 2 ] || fail "velmora $opt ended with $status, not 2"
        grep -q "unknown option $opt\$" "$HOME/err" || fail "velmora $opt does not name the option"
        grep -q '^usage: velmora' "$HOME/err" || fail "velmora $opt shows no usage"
        [ ! -s "$HOME/out" ] || fail "velmora $opt wrote to standard output"
    done
    if velmora "$HOME/missing.tda" 2>"$HOME/err"; then fail "a missing file started"; fi
    grep -q 'missing.tda' "$HOME/err" || fail "no reason for the missing file"
    # Qt's own options stay allowed, their values are no file names.
    status=0
    timeout 60 velmora -platform offscreen --style=fusion "$HOME/missing.tda" 2>"$HOME/err" || status=$?
    [ "$status" = 1 ] && grep -q 'missing.tda' "$HOME/err" || fail "Qt's options are refused: $status"
    untouched
    ;;
program-save)
    user_env
    tpl=$(first_template)
    velmora --no-splash --save-and-quit=smoke "$tpl"
    saved=$HOME/Documents/Velmora/smoke.tda
    [ -f "$saved" ] || fail "nothing saved in the documents folder: $(find "$HOME" -type f)"
    [ "$(head -c 4 "$saved" | od -An -tx1 | tr -d ' ')" = "d1ff0000" ] || fail "not a document"
    velmora-tool info "$saved" >/dev/null || fail "the saved document does not read back"
    grep -q '^\[MainForm\]' "$XDG_CONFIG_HOME/velmora/settings.ini" || fail "no settings written"
    grep -q '^GridCheck=' "$XDG_CONFIG_HOME/velmora/settings.ini" || fail "settings incomplete"
    # The save went into the history, which is state, not a setting.
    velmora-tool history | grep -q 'smoke.tda' || fail "the save is not in the history"
    [ -f "$XDG_STATE_HOME/velmora/history.sqlite" ] || fail "no history in the state folder"
    [ ! -e "$XDG_CONFIG_HOME/velmora/history.sqlite" ] || fail "a history in the settings folder"
    # The private temporary folder went with the process.
    [ -z "$(ls -A "$XDG_RUNTIME_DIR" | grep -v '^velmora\.lock$' || true)" ] ||
        fail "left in the runtime folder: $(ls -A "$XDG_RUNTIME_DIR")"
    untouched
    ;;
mime)
    # The MIME package compiled on its own; a document is recognised by its
    # name and, renamed, by its first bytes.
    user_env
    mkdir -p "$XDG_DATA_HOME/mime/packages"
    cp "$source/desktop/velmora-mime.xml" "$XDG_DATA_HOME/mime/packages/velmora.xml"
    update-mime-database "$XDG_DATA_HOME/mime"
    [ -f "$XDG_DATA_HOME/mime/application/x-velmora-document.xml" ] || fail "type not compiled"
    tpl=$(first_template)
    cp "$tpl" "$HOME/calendar.tda"
    cp "$tpl" "$HOME/calendar"
    printf 'plain text, not a calendar\n' >"$HOME/other"
    type_of() { XDG_DATA_DIRS=/usr/share gio info -a standard::content-type "$1" | sed -n 's/.*content-type: //p'; }
    [ "$(type_of "$HOME/calendar.tda")" = application/x-velmora-document ] || fail "by name: $(type_of "$HOME/calendar.tda")"
    [ "$(type_of "$HOME/calendar")" = application/x-velmora-document ] || fail "by content: $(type_of "$HOME/calendar")"
    [ "$(type_of "$HOME/other")" != application/x-velmora-document ] || fail "text taken for a document"
    # The document's own icon as the type names it, the generic one after it.
    grep -qx 'application/x-velmora-document:application-x-velmora-document' "$XDG_DATA_HOME/mime/icons" ||
        fail "the compiled type names no icon of its own"
    icons=$(XDG_DATA_DIRS=/usr/share gio info -a standard::icon "$HOME/calendar.tda" | sed -n 's/.*standard::icon: //p')
    [[ "$icons" = application-x-velmora-document,*x-office-document* ]] || fail "document icons: $icons"
    ;;
desktop-entry)
    desktop-file-validate "$source/desktop/velmora.desktop"
    ;;
package-files)
    # What the Debian package needs beside the program, checked on the
    # installed tree; lintian itself runs in scripts/check-package.
    user_env
    doc=$prefix/share/doc/velmora
    head -n 1 "$doc/copyright" |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "copyright is not machine-readable (no DEP-5 Format line)"
    # The first Files paragraph covers everything, every Files paragraph
    # has its Copyright and License, and every licence named there has its
    # text in a paragraph of its own.
    awk 'function done_para() { if (files && !(copyright && license)) bad = bad " " files_line
                                files = copyright = license = 0 }
         /^$/ { done_para(); para = 0; next }
         /^Files:/ { files = 1; files_line = $0; if (++nfiles == 1 && $0 == "Files: *") all = 1 }
         /^Copyright:/ { copyright = 1 }
         /^License: / { n = split($0, w, " ")
                        if (files) { license = 1; if (n == 2) used[w[2]] = 1 }
                        else if (n == 2 && !para) text[w[2]] = 1 }
         { para = 1 }
         END { done_para()
               if (!all) { print "no Files: * paragraph first"; exit 1 }
               if (bad != "") { print "without Copyright or License:" bad; exit 1 }
               for (l in used) if (!(l in text)) { print "no text for licence " l; exit 1 } }' \
        "$doc/copyright" >&2 || fail "copyright incomplete"
    gzipped_9n "$doc/changelog.gz"
    version=$(velmora-tool --version | awk '{ print $2 }')
    zcat "$doc/changelog.gz" >"$work/changelog"
    [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>"$work/changelog.err")" = "$version" ] ||
        fail "changelog does not begin with version $version: $(head -n 1 "$work/changelog") $(cat "$work/changelog.err")"
    [ ! -s "$work/changelog.err" ] || fail "changelog: $(cat "$work/changelog.err")"
    [ ! -e "$doc/changelog" ] || fail "uncompressed changelog installed"
    for page in velmora.1 velmora-tool.1; do
        gzipped_9n "$prefix/share/man/man1/$page.gz"
        zcat "$prefix/share/man/man1/$page.gz" | cmp -s - "$source/man/$page" ||
            fail "$page.gz is not the manual page of the sources"
    done
    [ -z "$(find "$prefix/share/man" -type f ! -name '*.gz')" ] || fail "uncompressed manual pages installed"
    # The user's guide, with the pictures the build took, where the program
    # looks for it when installed.
    cmp -s "$doc/manual/index.html" "$source/manual/index.html" ||
        fail "the guide is not installed in $doc/manual"
    for picture in $(grep -o 'src="images/[^"]*"' "$source/manual/index.html" | sed 's/^src="//; s/"$//'); do
        [ "$(file -b --mime-type "$doc/manual/$picture")" = image/png ] ||
            fail "the guide's picture $picture is not installed"
    done

    # The icons as vectors, named where the desktop entry and the MIME type
    # look for them.
    entry=$prefix/share/applications/velmora.desktop
    desktop-file-validate "$entry" || fail "the installed desktop entry does not validate"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    hicolor=$prefix/share/icons/hicolor
    [ -f "$hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg for the desktop entry"
    mime_icon=$(xmllint --xpath 'string(//*[local-name()="mime-type"][@type="application/x-velmora-document"]/*[local-name()="icon"]/@name)' \
        "$prefix/share/mime/packages/velmora.xml")
    [ -n "$mime_icon" ] || fail "the MIME type names no icon"
    [ -f "$hicolor/scalable/mimetypes/$mime_icon.svg" ] || fail "no scalable icon $mime_icon.svg for the document type"
    for svg in "$hicolor/scalable/apps/$icon.svg" "$hicolor/scalable/mimetypes/$mime_icon.svg"; do
        [ "$(xmllint --xpath 'local-name(/*)' "$svg")" = svg ] || fail "$svg is not an SVG picture"
        rsvg-convert -w 64 -h 64 "$svg" -o "$HOME/icon.png" || fail "$svg does not render"
        not_blank "$HOME/icon.png"
    done

    categories=$(sed -n 's/^Categories=//p' "$entry")
    mains=0
    for c in ${categories//;/ }; do
        if [[ " $main_categories " = *" $c "* ]]; then mains=$((mains + 1)); fi
    done
    [ "$mains" = 1 ] || fail "the desktop entry is in $mains main categories: $categories"
    untouched
    ;;
metainfo)
    appstreamcli validate --no-net "$build/desktop/org.velmora.Velmora.metainfo.xml"
    ;;
*)
    fail "unknown step $step"
    ;;
esac
