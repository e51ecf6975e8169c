#!/usr/bin/env python3
"""Makes a program's man page and its bash completion from its own --help, so both follow every option.

  from_help.py man  NAME EXECUTABLE EXTRA.man SUMMARY OUT.1.gz
  from_help.py bash NAME EXECUTABLE OUT

EXECUTABLE is run with --help and --version (on Qt's offscreen platform, so no display is needed). EXTRA.man
holds the sections the help does not have (examples, files, see also), in man(7) markup.

The help is read as both programs print it: usage lines ("usage: PROGRAM ..." and indented
continuations), paragraphs, optional "Options:" / "Arguments:" headings, option entries (two spaces, the
option and its arguments, two or more spaces, the description, continued on deeper-indented lines) and a
paragraph beginning "Exit status:".
"""

import gzip
import os
import re
import subprocess
import sys

OPTION = re.compile(r"^--?[A-Za-z][A-Za-z0-9-]*$")


class Entry:
    def __init__(self, head):
        self.head = head  # "-o OUT.ico IMAGE..." or "-h, --help" or "[FILE...]"
        self.text = []


class Help:
    def __init__(self, text):
        self.usage = []
        self.paragraphs = []  # (heading or None, [lines]) in order, entries apart
        self.entries = []  # (heading, Entry)
        self.exit_status = []
        heading = None
        paragraph = []
        in_usage = False
        in_exit = False
        entry = None

        def flush():
            nonlocal paragraph
            if paragraph:
                self.paragraphs.append((heading, paragraph))
            paragraph = []

        for line in text.splitlines():
            if not line.strip():
                flush()
                in_usage = False
                in_exit = False
                entry = None
                continue
            match = re.match(r"(?i)^usage:\s*(.*)$", line)
            if match:
                self.usage.append(match.group(1).strip())
                in_usage = True
                continue
            if in_usage and line.startswith(" "):
                self.usage.append(line.strip())
                continue
            in_usage = False
            if line.startswith("Exit status:") or in_exit:
                self.exit_status.append(line.removeprefix("Exit status:").strip())
                in_exit = True
                continue
            if re.match(r"^[A-Z][A-Za-z ]*:$", line):
                flush()
                heading = line[:-1]
                continue
            starts_entry = re.match(r"^ {1,4}(\S.*?)(?: {2,}(\S.*))?$", line)
            if starts_entry and (line.lstrip().startswith("-") or heading == "Arguments"):
                if entry is not None and line.startswith(" " * 6):
                    entry.text.append(line.strip())
                    continue
                flush()
                entry = Entry(starts_entry.group(1).strip())
                if starts_entry.group(2):
                    entry.text.append(starts_entry.group(2).strip())
                self.entries.append((heading, entry))
                continue
            if entry is not None and line.startswith(" "):
                entry.text.append(line.strip())
                continue
            entry = None
            paragraph.append(line.strip())
        flush()

    def option_arguments(self):
        """Each option with the longest run of arguments written after it in the usage or the entries."""
        arguments = {}
        for head in list(self.usage) + [entry.head for _, entry in self.entries]:
            runs = {}
            current = None
            # "A|B" is one argument written two ways; "[--flag]" is an option of its own, so what follows it
            # is not this option's.
            for word in head.split():
                word = word.rstrip(",")
                if word == "|":
                    continue
                if word.startswith("["):
                    current = None
                    continue
                if OPTION.match(word):
                    current = word
                    runs.setdefault(current, [])
                elif word and current is not None:
                    runs[current].append(word)
            for option, run in runs.items():
                if len(run) >= len(arguments.get(option, [])):
                    arguments[option] = run
        return arguments


def roff(text):
    text = text.replace("\\", "\\e")
    text = re.sub(r"(?<![A-Za-z0-9])-", r"\\-", text)
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def man_page(program, help_text, version_text, extra, summary):
    parsed = Help(help_text)
    version = version_text.split()[-1] if version_text.split() else ""
    out = [
        f'.TH {program.upper()} 1 "" "{program} {version}" "User Commands"',
        ".SH NAME",
        f"{roff(program)} \\- {roff(summary)}",
        ".SH SYNOPSIS",
    ]
    for i, line in enumerate(parsed.usage):
        if i:
            out.append(".br")
        # Qt's parser writes the program as it was started, path and all.
        words = line.split(None, 1)
        if os.path.basename(words[0]) == program:
            out.append(f".B {roff(program)}")
            line = words[1] if len(words) > 1 else ""
        out.append(roff(line))
    out.append(".SH DESCRIPTION")
    for heading, lines in parsed.paragraphs:
        out.append(".PP")
        out.append(roff(" ".join(lines)))
    sections = {}
    for heading, entry in parsed.entries:
        sections.setdefault(heading or "Options", []).append(entry)
    for heading, entries in sections.items():
        out.append(f".SH {heading.upper()}")
        for entry in entries:
            out.append(".TP")
            out.append(f".B {roff(entry.head)}")
            out.append(roff(" ".join(entry.text)))
    if parsed.exit_status:
        out.append(".SH EXIT STATUS")
        out.append(roff(" ".join(parsed.exit_status)))
    out.append(extra.rstrip("\n"))
    return "\n".join(out) + "\n"


# Image formats as the help names them, and the extensions their files carry.
FORMAT_EXTENSIONS = [
    ("JPEG 2000", "jp2 j2k jpf"),
    ("PNG", "png"),
    ("BMP", "bmp dib"),
    ("JPEG", "jpg jpeg jpe"),
    ("TIFF", "tif tiff"),
    ("TGA", "tga"),
    ("ICO", "ico cur"),
    ("SVG", "svg svgz"),
]


def completion_kind(argument):
    """What a word in an argument's place completes to, from how the help writes the argument."""
    if "|" in argument:
        kinds = [completion_kind(alternative) for alternative in argument.split("|")]
        return "size" if "size" in kinds else kinds[0]
    lowered = argument.lower()
    if lowered.startswith("image"):
        return "image"
    if lowered.endswith((".ico", ".icns", ".cur")):
        return "icon"
    if lowered.endswith(".png"):
        return "png"
    if argument == "DIR":
        return "dir"
    if argument == "SIZE" or "N,N" in argument:
        return "size"
    if re.match(r"^[A-Z]*FILE", argument):
        return "file"
    return "none"


def bash_completion(program, help_text):
    parsed = Help(help_text)
    arguments = parsed.option_arguments()
    options = sorted(arguments)
    kinds = {option: [completion_kind(a) for a in args] for option, args in arguments.items()}
    text = help_text.replace("\n", " ")
    rest = text
    extensions = []
    for name, exts in FORMAT_EXTENSIONS:
        if re.search(r"\b" + re.escape(name) + r"\b", rest):
            extensions += exts.split()
            rest = rest.replace(name, "")
    # Named size sets: "--sizes NAME" anywhere, or alternatives to the list ("--sizes N,N...|NAME").
    presets = set()
    for match in re.finditer(r"--sizes ([A-Za-z0-9,.|-]+)", text):
        for word in match.group(1).split("|"):
            if re.match(r"^[a-z][a-z0-9-]*$", word):
                presets.add(word)
    sizes = sorted(presets) + ["16", "24", "32", "48", "64", "128", "256"]
    function = "_" + re.sub(r"[^A-Za-z0-9]", "_", program)
    case_lines = []
    for option in options:
        if kinds[option]:
            case_lines.append(f"        {option}) kinds=({' '.join(kinds[option])}) ;;")
    case = "\n".join(case_lines)
    pattern = "@(" + "|".join(extensions + [e.upper() for e in extensions]) + ")"
    return f"""# bash completion for {program}: made from its --help when it was built.
{function}()
{{
    local cur prev words cword
    _init_completion || return

    # The nearest option before the word, and which of its arguments the word is.
    local i option="" position=0
    for ((i = cword - 1; i > 0; i--)); do
        if [[ ${{words[i]}} == -?* && ${{words[i]}} != -- ]]; then
            option=${{words[i]}}
            position=$((cword - i - 1))
            break
        fi
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '{" ".join(options)}' -- "$cur"))
        return
    fi

    local kinds=(image)
    case $option in
{case}
    esac
    # After an option's last argument come images (and an argument written "IMAGE..." is images).
    local kind=${{kinds[position]:-image}}

    case $kind in
        image) _filedir '{pattern}' ;;
        icon) _filedir '@(ico|icns|cur|ICO|ICNS|CUR)' ;;
        png) _filedir '@(png|PNG)' ;;
        dir) _filedir -d ;;
        file) _filedir ;;
        size)
            local sets='{" ".join(sizes)}'
            # A list goes on after its last comma.
            local prefix=""
            [[ $cur == *,* ]] && prefix=${{cur%,*}},
            COMPREPLY=($(compgen -P "$prefix" -W "$sets" -- "${{cur##*,}}"))
            ;;
        *) ;;
    esac
}} &&
    complete -F {function} {program}
"""


def run(executable, option):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    # A sanitizer build's programs report Qt's allocations that live until exit; that is not help text.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    return subprocess.run([executable, option], env=env, check=True, capture_output=True, text=True).stdout


def write(path, text):
    if path.endswith(".gz"):
        # mtime 0 and no name inside, as Debian's tools compress: the same input gives the same bytes.
        with open(path, "wb") as out:
            with gzip.GzipFile(filename="", mode="wb", fileobj=out, mtime=0, compresslevel=9) as packed:
                packed.write(text.encode())
    else:
        with open(path, "w") as out:
            out.write(text)


def main(argv):
    if len(argv) == 7 and argv[1] == "man":
        name, executable, extra_file, summary, out = argv[2:7]
        with open(extra_file) as extra:
            page = man_page(name, run(executable, "--help"), run(executable, "--version"), extra.read(), summary)
        write(out, page)
        return 0
    if len(argv) == 5 and argv[1] == "bash":
        name, executable, out = argv[2:5]
        write(out, bash_completion(name, run(executable, "--help")))
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
