#!/usr/bin/env python3
"""Checks the layering of the runtime's libraries against a configured and
built CMake build folder.

Usage: scripts/check_layers.py BUILD_FOLDER

The build states which library each file of src/ belongs to and which
libraries each one uses (src/CMakeLists.txt); this reads that from CMake's
file API and fails on:
  - a file of src/ that no library lists, or that two list;
  - a file outside its library's folder (src/FOLDER/, the FOLDER its
    zun_subsystem call names), or inside a folder of another library;
  - an include of a header whose library the including library does not use
    (a lower subsystem reaching up);
  - an include of another library's private header (*_internal.h); a test
    may include the private headers of the library whose folder it mirrors;
  - an include, from a test file or the test support headers it includes,
    of a header whose library the test's program does not link (a test
    program links only its library and those below it);
  - an include, from plug-in code or the C test, of a header for the
    runtime alone (seams, *_seam.h and *_hooks.h, and the runtime's calls,
    *_runtime.h) or of a library's private header: plug-ins see only public
    headers;
  - a symbol that a library's archive takes from a library it does not use;
  - a public header that the C test (tests/c_api/*.c) does not include, once
    that test exists;
  - a folder of src/ that holds more than MAX_FOLDER_FILES files of its own
    (its README aside): such a folder is split into rooms by concern. Public headers are those of src/ that are not private
    (*_internal.h), not for the runtime alone (seams, *_seam.h and *_hooks.h,
    and the runtime's calls, *_runtime.h) and not marked "C++ only" in their
    opening comment.
"""
import glob
import json
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = ('.cpp', '.c', '.h', '.inc')
MAX_FOLDER_FILES = 45
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


class Model:
    """What the check needs to know, independent of where it came from."""

    def __init__(self):
        self.owner = {}        # file (relative to the source folder) -> library
        self.listed = {}       # file -> every library that lists it
        self.uses = {}         # library -> libraries it uses (transitively)
        self.includes = {}     # file -> files it includes (resolved, relative)
        self.unlisted = []     # files of src/ that no library lists
        self.symbols = {}      # library -> (defined names, undefined names)
        self.c_includes = None # headers the C test includes, or None without one
        self.cpp_only = set()  # headers marked as C++ only
        self.folders = {}      # library -> its folder (relative to the source folder)
        self.plugins = set()   # libraries of plug-in code (bundles, ZUN_PLUGIN)
        self.test_programs = {} # test source file -> the libraries its program links
        self.folder_files = {} # folder of src/ -> the number of files directly in it, README aside


def is_private(path):
    return path.endswith('_internal.h')


def is_runtime_only(path):
    """Headers for the runtime's own libraries, never for plug-ins: seams
    and the calls a family offers only to the runtime's other libraries."""
    return path.endswith(('_hooks.h', '_seam.h', '_runtime.h'))


def test_subject(model, test_file):
    """The library a test file tests: the owner of the family it mirrors
    (tests/X/y_test.cpp mirrors src/X/y.cpp or src/X/y.h), else the one
    library of the folder it mirrors (src/X/), else None."""
    rel = os.path.dirname(test_file)
    if not rel.startswith('tests/'):
        return None
    folder = 'src/' + rel[len('tests/'):]
    family = os.path.basename(test_file).rsplit('_test.', 1)[0]
    for suffix in ('.cpp', '.h'):
        if os.path.join(folder, family + suffix) in model.owner:
            return model.owner[os.path.join(folder, family + suffix)]
    owners = {lib for f, lib in model.owner.items() if os.path.dirname(f) == folder}
    return owners.pop() if len(owners) == 1 else None


def folder_of(model, path):
    """The library whose folder holds the file: the deepest folder that does."""
    best = None
    for lib, folder in model.folders.items():
        if path.startswith(folder + '/') and (best is None or len(folder) > len(model.folders[best])):
            best = lib
    return best


def test_headers(model, test_file):
    """The headers of src/ that a test file includes, directly or through the
    files of tests/ it includes (support headers), each with the file of
    tests/ that includes it."""
    found, seen, todo = [], {test_file}, [test_file]
    while todo:
        f = todo.pop()
        for g in model.includes.get(f, ()):
            if g.startswith('tests/'):
                if g not in seen:
                    seen.add(g)
                    todo.append(g)
            elif (g, f) not in found:
                found.append((g, f))
    return sorted(found)


def check(model):
    """Returns the list of problems found, one line each."""
    problems = []
    for f in sorted(model.unlisted):
        problems.append(f'{f}: listed by no library in src/CMakeLists.txt')
    for f, libs in sorted(model.listed.items()):
        if len(libs) > 1:
            problems.append(f'{f}: listed by several libraries ({", ".join(sorted(libs))})')
    for f, lib in sorted(model.owner.items()):
        if lib in model.folders and folder_of(model, f) != lib:
            problems.append(f'{f}: a file of {lib} outside its folder {model.folders[lib]}/')
    for f, targets in sorted(model.includes.items()):
        mine = model.owner.get(f)
        subject = test_subject(model, f) if f.startswith('tests/') else None
        for g in targets:
            theirs = model.owner.get(g)
            if theirs is None:
                continue
            if mine is not None:
                if theirs != mine and theirs not in model.uses.get(mine, set()):
                    problems.append(f'{f}: includes {g} of {theirs}, which {mine} does not use')
                elif is_private(g) and theirs != mine:
                    problems.append(f'{f}: includes {g}, private to {theirs}')
            elif is_private(g) and theirs != subject:
                problems.append(f'{f}: includes {g}, private to {theirs}')
    for f, linked in sorted(model.test_programs.items()):
        for g, via in test_headers(model, f):
            theirs = model.owner.get(g)
            if theirs is not None and theirs not in linked:
                through = f' (through {via})' if via != f else ''
                problems.append(f'{f}: includes {g} of {theirs}{through}, which its program does not link')
    for f, targets in sorted(model.includes.items()):
        if model.owner.get(f) not in model.plugins:
            continue
        for g in targets:
            theirs = model.owner.get(g)
            if theirs is not None and theirs != model.owner[f] and (is_private(g) or is_runtime_only(g)):
                problems.append(f'{f}: plug-in code includes {g}, which is not offered to plug-ins')
    for g in sorted(model.c_includes or ()):
        if is_private(g) or is_runtime_only(g):
            problems.append(f'{g}: included by the C test, but not offered to plug-ins')
    defined_by = {}
    for lib, (defined, _) in model.symbols.items():
        for name in defined:
            defined_by.setdefault(name, lib)
    for lib, (_, undefined) in sorted(model.symbols.items()):
        wrong = {}
        for name in undefined:
            theirs = defined_by.get(name)
            if theirs and theirs != lib and theirs not in model.uses.get(lib, set()):
                wrong.setdefault(theirs, []).append(name)
        for theirs, names in sorted(wrong.items()):
            shown = ', '.join(sorted(names)[:5]) + (' ...' if len(names) > 5 else '')
            problems.append(f'{lib}: calls {theirs}, which it does not use: {shown}')
    if model.c_includes is not None:
        for f, lib in sorted(model.owner.items()):
            if (f.endswith('.h') and f.startswith('src/') and not is_private(f) and not is_runtime_only(f)
                    and f not in model.cpp_only and f not in model.c_includes):
                problems.append(f'{f}: public header not included by the C test (tests/c_api/)')
    for folder, count in sorted(model.folder_files.items()):
        if count > MAX_FOLDER_FILES:
            problems.append(f'{folder}/: {count} files, more than {MAX_FOLDER_FILES}: split it into rooms by concern')
    return problems


# ---- Reading a real build.

def read_codemodel(build):
    query = os.path.join(build, '.cmake', 'api', 'v1', 'query', 'codemodel-v2')
    reply = os.path.join(build, '.cmake', 'api', 'v1', 'reply')
    if not os.path.exists(query) or not glob.glob(os.path.join(reply, 'index-*.json')):
        os.makedirs(os.path.dirname(query), exist_ok=True)
        open(query, 'w').close()
        subprocess.run(['cmake', build], check=True, stdout=subprocess.DEVNULL)
    index = json.load(open(sorted(glob.glob(os.path.join(reply, 'index-*.json')))[-1]))
    entry = next(o for o in index['objects'] if o['kind'] == 'codemodel')
    codemodel = json.load(open(os.path.join(reply, entry['jsonFile'])))
    source_dir = codemodel['paths']['source']
    targets = {}
    for t in codemodel['configurations'][0]['targets']:
        targets[t['id']] = json.load(open(os.path.join(reply, t['jsonFile'])))
    return source_dir, targets


def library_deps(targets):
    names = {tid: t['name'] for tid, t in targets.items()}
    direct = {t['name']: {names[d['id']] for d in t.get('dependencies', [])} for t in targets.values()}
    closure = {}
    for lib in direct:
        seen, todo = set(), list(direct[lib])
        while todo:
            d = todo.pop()
            if d not in seen:
                seen.add(d)
                todo.extend(direct.get(d, ()))
        closure[lib] = seen
    return closure


def resolve(source_dir, including, name):
    for base in (os.path.join(source_dir, 'src'), os.path.dirname(os.path.join(source_dir, including))):
        path = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(path):
            return os.path.relpath(path, source_dir)
    return None


def nm(archive, *flags):
    out = subprocess.run(['nm', '-g', '--no-sort', *flags, archive], capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2 and not line.endswith(':'):
            kind, name = parts[-2], parts[-1]
            if '--undefined-only' in flags or kind in 'TDBRC':
                names.add(name)
    return names


def read_test_programs(targets):
    """Each test source file of an executable (tests/...) with the runtime
    libraries its program links, static or shared, read from the program's
    link line."""
    archives = {a['path']: t['name'] for t in targets.values() if t['type'] in ('STATIC_LIBRARY', 'SHARED_LIBRARY')
                for a in t.get('artifacts', [])}
    programs = {}
    for t in targets.values():
        if t['type'] != 'EXECUTABLE':
            continue
        fragments = t.get('link', {}).get('commandFragments', [])
        linked = {archives[f['fragment']] for f in fragments
                  if f.get('role') == 'libraries' and f['fragment'] in archives}
        for source in t.get('sources', []):
            path = source['path']
            if path.startswith('tests/') and path.endswith(('.cpp', '.c')):
                programs[path] = linked
    return programs


def read_build(build):
    source_dir, targets = read_codemodel(build)
    model = Model()
    model.uses = library_deps(targets)
    # A plug-in bundle, and plug-in code (compiled with ZUN_PLUGIN), reaches
    # every library's public calls through the API stub, as any plug-in does
    # (their private headers stay closed to it).
    libraries = {t['name'] for t in targets.values() if t['type'] == 'STATIC_LIBRARY'}
    for t in targets.values():
        plugin = any(d.get('define', '').startswith('ZUN_PLUGIN')
                     for g in t.get('compileGroups', []) for d in g.get('defines', []))
        if t['type'] == 'MODULE_LIBRARY' or plugin:
            model.uses[t['name']] = model.uses.get(t['name'], set()) | libraries
            model.plugins.add(t['name'])
    for t in targets.values():
        for g in t.get('compileGroups', []):
            for d in g.get('defines', []):
                name, _, value = d.get('define', '').partition('=')
                if name == 'ZUN_LIBRARY_FOLDER':
                    model.folders[t['name']] = 'src/' + value.strip('"')
    runtime = {}
    for t in targets.values():
        files = [s['path'] for s in t.get('sources', []) if not os.path.isabs(s['path'])]
        if any(f.startswith('src/') for f in files):
            runtime[t['name']] = t
            for f in files:
                if f.startswith('src/'):
                    model.listed.setdefault(f, set()).add(t['name'])
                    model.owner[f] = t['name']
    # A folder whose targets this build leaves out (the program, when it is
    # configured off) is not asked about.
    configured = {os.path.dirname(f) for f in model.owner}
    for path in glob.glob(os.path.join(source_dir, 'src', '**', '*'), recursive=True):
        rel = os.path.relpath(path, source_dir)
        if rel.endswith(SOURCE_SUFFIXES) and rel not in model.owner:
            if rel.startswith('src/app/') and 'src/app' not in configured:
                continue
            model.unlisted.append(rel)
    scanned = list(model.owner) + [os.path.relpath(p, source_dir) for p in
                                   glob.glob(os.path.join(source_dir, 'tests', '**', '*'), recursive=True)
                                   if p.endswith(SOURCE_SUFFIXES)]
    for f in scanned:
        text = open(os.path.join(source_dir, f), errors='replace').read()
        model.includes[f] = [g for g in (resolve(source_dir, f, n) for n in INCLUDE.findall(text)) if g]
        if f.endswith('.h') and 'C++ only' in text[:600]:
            model.cpp_only.add(f)
    c_files = glob.glob(os.path.join(source_dir, 'tests', 'c_api', '*.c'))
    if c_files:
        model.c_includes = set()
        for c in c_files:
            model.c_includes.update(model.includes.get(os.path.relpath(c, source_dir), []))
    model.test_programs = read_test_programs(targets)
    for folder, _, files in os.walk(os.path.join(source_dir, 'src')):
        model.folder_files[os.path.relpath(folder, source_dir)] = len([f for f in files if f != 'README.md'])
    for name, t in runtime.items():
        if t['type'] != 'STATIC_LIBRARY':
            continue
        archive = os.path.join(build, t['artifacts'][0]['path'])
        if os.path.exists(archive):
            model.symbols[name] = (nm(archive, '--defined-only'), nm(archive, '--undefined-only'))
    return model


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[0])
        print('usage: scripts/check_layers.py BUILD_FOLDER')
        return 2
    problems = check(read_build(argv[1]))
    for p in problems:
        print(p)
    if problems:
        print(f'layers: {len(problems)} problem(s)')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
