#!/usr/bin/env python3
"""Tests of ./run on a copy of it in a made-up tree, with cmake and the
package installer stood in for by scripts that log their calls: it checks the
packages and configures only when build/ is new or a build file changed, and
always builds and starts the program with the arguments given."""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')


class RunScript(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = os.path.join(self.tmp.name, 'tree')
        self.log = os.path.join(self.tmp.name, 'calls.log')
        os.makedirs(os.path.join(self.root, 'scripts'))
        os.makedirs(os.path.join(self.root, 'src'))
        shutil.copy(os.path.join(ROOT, 'run'), self.root)
        self.write('CMakeLists.txt', '')
        self.write('src/CMakeLists.txt', '')
        self.write('src/tool.cmake', '')
        self.script('scripts/install-deps.sh', f'echo deps >> "{self.log}"')
        bin_dir = os.path.join(self.tmp.name, 'bin')
        os.makedirs(bin_dir)
        # Configuring writes build.ninja, as cmake's generator does; the
        # build step makes the program, which says its arguments.
        self.script(os.path.join(bin_dir, 'cmake'), f'''
if [ "$1" = --build ]; then
    echo build >> "{self.log}"
    mkdir -p "$2/src/app/zun_artefacts/RelWithDebInfo"
    printf '#!/bin/sh\\necho "zun $*"\\n' > "$2/src/app/zun_artefacts/RelWithDebInfo/zun"
    chmod +x "$2/src/app/zun_artefacts/RelWithDebInfo/zun"
else
    echo configure >> "{self.log}"
    mkdir -p "$4" && touch "$4/build.ninja"
fi''', absolute=True)
        self.env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ['PATH'])

    def tearDown(self):
        self.tmp.cleanup()

    def write(self, name, text):
        with open(os.path.join(self.root, name), 'w') as f:
            f.write(text)

    def script(self, name, body, absolute=False):
        path = name if absolute else os.path.join(self.root, name)
        with open(path, 'w') as f:
            f.write('#!/usr/bin/env bash\n' + body + '\n')
        os.chmod(path, 0o755)

    def newer(self, name):
        """Marks the file alone changed after ./run's last configure."""
        now = time.time()
        for folder, _, files in os.walk(self.root):
            for f in files:
                os.utime(os.path.join(folder, f), (now - 20, now - 20))
        os.utime(os.path.join(self.root, 'build', 'run.stamp'), (now - 10, now - 10))
        os.utime(os.path.join(self.root, name), (now, now))

    def run_script(self):
        """The calls one ./run made, in order, and what the program said."""
        open(self.log, 'w').close()
        done = subprocess.run([os.path.join(self.root, 'run'), 'a file.zunpat'], env=self.env, cwd=self.tmp.name,
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(self.log) as f:
            return f.read().split(), done.stdout.strip()

    def test_configures_only_when_the_build_is_new_or_a_build_file_changed(self):
        both = ['deps', 'configure', 'build']
        steps = [
            ('a new build folder', None, both),
            ('nothing changed', None, ['build']),
            ('a CMakeLists.txt changed', 'src/CMakeLists.txt', both),
            ('nothing changed since', None, ['build']),
            ('a .cmake file changed', 'src/tool.cmake', both),
            ('the package installer changed', 'scripts/install-deps.sh', both),
            ('a build folder\'s own CMakeLists.txt', 'build/_deps/CMakeLists.txt', ['build']),
            ('a source file changed', 'src/main.cpp', ['build']),
            ('build.ninja gone', 'build/build.ninja', both),
        ]
        for what, changed, calls in steps:
            with self.subTest(what):
                if changed == 'build/build.ninja':
                    os.remove(os.path.join(self.root, changed))
                elif changed:
                    os.makedirs(os.path.dirname(os.path.join(self.root, changed)), exist_ok=True)
                    if not os.path.exists(os.path.join(self.root, changed)):
                        self.write(changed, '')
                    self.newer(changed)
                made, said = self.run_script()
                self.assertEqual(made, calls)
                self.assertEqual(said, 'zun a file.zunpat')


if __name__ == '__main__':
    unittest.main()
