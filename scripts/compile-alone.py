#!/usr/bin/env python3
"""Compiles each source and each header of the tree on its own (syntax only),
so that no file leans on what another file of its unity unit included.

  scripts/compile-alone.py                  # every .cpp and .h of the tree
  scripts/compile-alone.py --since REV      # those changed since REV, and
                                            # every file that includes one
  scripts/compile-alone.py --since REV --direct
                                            # only those changed since REV
  scripts/compile-alone.py FILE...          # the files named

The compiler flags of each file are those of its target in a configuration
with every file compiled alone (QRCL_UNITY=OFF, QRCL_UNITY_TESTS=OFF), made
in --build-dir (default build-alone; only configured, never built). A
header takes the flags of a source in its folder (or the nearest folder
above with one) and is compiled as the one line '#include "<header>"'.
Exit status 1 when a file does not compile alone.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..'))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def tracked_files():
    try:
        out = subprocess.run(['git', 'ls-files', '*.cpp', '*.h'], cwd=ROOT, check=True, capture_output=True,
                             text=True).stdout
        return [f for f in out.split() if os.path.isfile(os.path.join(ROOT, f))]
    except (OSError, subprocess.CalledProcessError):
        # Not a git checkout: every source and header outside the build folders.
        found = []
        for folder, subfolders, names in os.walk(ROOT):
            rel = os.path.relpath(folder, ROOT)
            subfolders[:] = [d for d in subfolders if not d.startswith(('build', '.')) or rel != '.']
            found += [os.path.normpath(os.path.join(rel, n)) for n in names if n.endswith(('.cpp', '.h'))]
        return sorted(found)


def configure(build_dir):
    subprocess.run(['cmake', '-S', ROOT, '-B', build_dir, '-G', 'Ninja', '-DQRCL_UNITY=OFF', '-DQRCL_UNITY_TESTS=OFF',
                    '-DCMAKE_EXPORT_COMPILE_COMMANDS=ON'], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(build_dir, 'compile_commands.json')) as f:
        entries = json.load(f)
    flags = {}
    for e in entries:
        path = os.path.relpath(os.path.abspath(os.path.join(e['directory'], e['file'])), ROOT)
        args = shlex.split(e['command'])
        kept, skip = [], False
        for a in args[1:]:
            if skip:
                skip = False
                continue
            if a in ('-o', '-MF', '-MT', '-MQ'):
                skip = True
                continue
            if a in ('-c', '-MD', '-MMD') or os.path.abspath(os.path.join(e['directory'], a)) == os.path.abspath(
                    os.path.join(e['directory'], e['file'])):
                continue
            kept.append(a)
        flags[path] = (e['directory'], [args[0]] + kept)
    return flags


def flags_for(path, flags):
    if path in flags:
        return flags[path]
    folder = os.path.dirname(path)
    while True:
        same = sorted(f for f in flags if os.path.dirname(f) == folder)
        if same:
            return flags[same[0]]
        below = sorted(f for f in flags if folder and f.startswith(folder + '/'))
        if below:
            return flags[below[0]]
        if not folder:
            return None
        folder = os.path.dirname(folder)


def includers(files, changed):
    """The changed files and every file that includes one of them, directly
    or through other headers of the tree."""
    included_by = {}
    for f in files:
        try:
            text = open(os.path.join(ROOT, f), encoding='utf-8', errors='replace').read()
        except OSError:
            continue
        for inc in INCLUDE.findall(text):
            for target in (inc, os.path.normpath(os.path.join(os.path.dirname(f), inc))):
                included_by.setdefault(target, set()).add(f)
    result, todo = set(), [c for c in changed if c in files]
    while todo:
        f = todo.pop()
        if f in result:
            continue
        result.add(f)
        todo.extend(included_by.get(f, ()))
    return result


def check(path, flags):
    found = flags_for(path, flags)
    if found is None:
        return path, None
    directory, command = found
    if path.endswith('.h'):
        command = command + ['-fsyntax-only', '-x', 'c++', '-']
        stdin = '#include "%s"\n' % path
    else:
        command = command + ['-fsyntax-only', os.path.join(ROOT, path)]
        stdin = ''
    r = subprocess.run(command, cwd=directory, input=stdin, capture_output=True, text=True)
    return path, (r.returncode, r.stderr)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--build-dir', default=os.path.join(ROOT, 'build-alone'))
    ap.add_argument('--since', help='only files changed since this revision, and their includers')
    ap.add_argument('--direct', action='store_true',
                    help='with --since: the changed files alone, not the files that include them')
    ap.add_argument('--jobs', type=int, default=os.cpu_count() or 1)
    ap.add_argument('files', nargs='*')
    a = ap.parse_args()
    files = tracked_files()
    if a.files:
        todo = [os.path.relpath(os.path.abspath(f), ROOT) for f in a.files]
    elif a.since:
        diff = subprocess.run(['git', 'diff', '--name-only', a.since, '--'], cwd=ROOT, check=True,
                              capture_output=True, text=True).stdout.split()
        todo = sorted(set(diff) & set(files)) if a.direct else sorted(includers(set(files), set(diff)))
    else:
        todo = files
    todo = [f for f in todo if f.endswith(('.cpp', '.h'))]
    if not todo:
        print('compile-alone: no files to check')
        return 0
    flags = configure(os.path.abspath(a.build_dir))
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        for path, result in pool.map(lambda p: check(p, flags), todo):
            if result is None:
                # Unchecked is no pass: a file no target's flags reach fails.
                failed.append(path)
                print('compile-alone: %s: no target compiles a file in its folder' % path)
                continue
            code, err = result
            if code != 0:
                failed.append(path)
                sys.stdout.write('compile-alone: %s does not compile on its own:\n%s\n' % (path, err))
    print('compile-alone: %d files checked, %d do not compile on their own' % (len(todo), len(failed)))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
