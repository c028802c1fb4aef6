#!/usr/bin/env python3
"""The maps of the rooms stay true: every source file under src/ (and under
externals/, the bundles shipped with the program) is named in
the README of its folder (the nearest folder above it that has one), in the
table of its own room, and every file a README's tables name exists.

A README maps its rooms with tables whose first column names files
(`name.cpp`); a table belongs to the room that the heading above it names as
a path ending in "/" (`box/`, relative to the README's folder), or to the
README's own folder when the heading names none."""
import os
import re
import shutil
import tempfile
import unittest

SOURCE_SUFFIXES = ('.cpp', '.c', '.h', '.inc')
HEADING = re.compile(r'^#+\s')
ROOM = re.compile(r'`([\w./-]+)/`')
NAMED = re.compile(r'`([^`/]+\.\w+)`')
PROJECT_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
SOURCE_ROOTS = [os.path.join(PROJECT_ROOT, 'src'), os.path.join(PROJECT_ROOT, 'externals')]


def mapped_files(readme):
    """The files a README's tables name, as paths relative to its folder."""
    folder = os.path.dirname(readme)
    room = ''
    names = set()
    with open(readme, encoding='utf-8') as f:
        for line in f:
            if HEADING.match(line):
                found = ROOM.search(line)
                room = found.group(1) if found else ''
            elif line.startswith('|'):
                first_cell = line.split('|')[1]
                for name in NAMED.findall(first_cell):
                    names.add(os.path.normpath(os.path.join(folder, room, name)))
    return names


def readme_of(path, root):
    """The README of the nearest folder above a file, up to root; or None."""
    folder = os.path.dirname(path)
    while True:
        readme = os.path.join(folder, 'README.md')
        if os.path.isfile(readme):
            return readme
        if folder == root:
            return None
        folder = os.path.dirname(folder)


def problems(root):
    """What is wrong with the maps of the source tree at root, one line each."""
    root = os.path.normpath(root)
    sources, readmes = [], []
    for folder, _, files in os.walk(root):
        for name in files:
            path = os.path.join(folder, name)
            if name == 'README.md':
                readmes.append(path)
            elif name.endswith(SOURCE_SUFFIXES):
                sources.append(path)
    maps = {readme: mapped_files(readme) for readme in readmes}
    found = []
    for path in sorted(sources):
        readme = readme_of(path, root)
        shown = os.path.relpath(path, root)
        if readme is None:
            found.append(f'{shown}: no README above it maps it')
        elif path not in maps[readme]:
            found.append(f'{shown}: not in the table of its room in {os.path.relpath(readme, root)}')
    for readme, names in sorted(maps.items()):
        for path in sorted(names):
            if not os.path.isfile(path):
                found.append(f'{os.path.relpath(readme, root)} names {os.path.relpath(path, root)}, '
                             'which does not exist')
    return found


class RoomMaps(unittest.TestCase):
    def test_every_source_file_is_mapped(self):
        for root in SOURCE_ROOTS:
            with self.subTest(root):
                self.assertEqual(problems(root), [])


# The check itself, on a small made-up tree: a library folder with a room.
README = """# A library

| file | what it holds |
| --- | --- |
| `lib.h`, `lib.cpp` | the library's calls |

## `room/`: a room

| file | what it holds |
| --- | --- |
| `part.cpp` | a part |
"""


class RoomMapsCheck(unittest.TestCase):
    def tree(self, readme, extra):
        """A made-up source tree: the library with its README, and extra files."""
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        files = {'lib/README.md': readme}
        for name in ['lib/lib.h', 'lib/lib.cpp', 'lib/room/part.cpp'] + extra:
            files[name] = '// a file\n'
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
        return root

    def test_cases(self):
        cases = [
            ('a true map', README, [], []),
            ('a file left out', README.replace('| `part.cpp` | a part |\n', ''), [],
             ['lib/room/part.cpp: not in the table of its room in lib/README.md']),
            ('a file that is gone', README + '| `gone.h` | nothing |\n', [],
             ['lib/README.md names lib/room/gone.h, which does not exist']),
            ('a file in the wrong room', README.replace('`lib.h`, `lib.cpp`', '`lib.cpp`') + '| `lib.h` | x |\n', [],
             ['lib/lib.h: not in the table of its room in lib/README.md',
              'lib/README.md names lib/room/lib.h, which does not exist']),
            ('a file in a folder inside a room', README, ['lib/room/sub/deep.c'],
             ['lib/room/sub/deep.c: not in the table of its room in lib/README.md']),
            ('a file in a folder that no README covers', README, ['other/new.inc'],
             ['other/new.inc: no README above it maps it']),
        ]
        for name, readme, extra, expected in cases:
            with self.subTest(name):
                self.assertEqual(problems(self.tree(readme, extra)), expected)


if __name__ == '__main__':
    unittest.main()
