#!/usr/bin/env python3
"""Times the program's start-up and shutdown, run headless.

Usage: scripts/shell_timing.py [PROGRAM] [--runs N]

Start-up: from launching `zun /nope` to its line "Zun: unable to open
[/nope]", which the program writes right after the application object has
armed its timer; the first tick fires 1 ms later, so start-up to the first
tick is this figure plus 1 ms. Shutdown: from SIGTERM (which asks the zun
object to quit) to the process's exit, through the whole shutdown sequence.
Each run has a private home folder, so the preferences file is written by the
first run and read by the later ones. Prints the median, minimum and maximum.
"""
import argparse
import os
import select
import signal
import statistics
import subprocess
import tempfile
import time

DEFAULT_PROGRAM = os.path.join(os.path.dirname(__file__), '..', 'build', 'src', 'app', 'zun_artefacts',
                               'RelWithDebInfo', 'zun')
READY = b'Zun: unable to open [/nope]\n'


def one_run(program, env):
    start = time.monotonic()
    child = subprocess.Popen([program, '/nope'], stdout=subprocess.PIPE, env=env)
    output = b''
    while READY not in output:
        ready, _, _ = select.select([child.stdout], [], [], 20)
        chunk = os.read(child.stdout.fileno(), 4096) if ready else b''
        if not chunk:
            child.kill()
            raise SystemExit('the program did not start: %r' % output)
        output += chunk
    started = time.monotonic() - start
    time.sleep(0.1)   # let it tick for a while
    stop = time.monotonic()
    child.send_signal(signal.SIGTERM)
    status = child.wait(20)
    stopped = time.monotonic() - stop
    if status != 0:
        raise SystemExit('the program exited with status %d' % status)
    return started * 1000, stopped * 1000


def report(name, values):
    print('%-28s median %6.1f ms   min %6.1f ms   max %6.1f ms' %
          (name, statistics.median(values), min(values), max(values)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('program', nargs='?', default=DEFAULT_PROGRAM)
    parser.add_argument('--runs', type=int, default=20)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix='zun-timing-') as home:
        env = {k: v for k, v in os.environ.items() if k != 'DISPLAY'}
        env.update(HOME=home, XDG_CONFIG_HOME=home + '/.config', XDG_DATA_HOME=home + '/.local/share')
        runs = [one_run(args.program, env) for _ in range(args.runs)]
    print('%d headless runs of %s' % (args.runs, os.path.normpath(args.program)))
    report('start-up to timer armed', [r[0] for r in runs])
    report('shutdown from quit to exit', [r[1] for r in runs])


if __name__ == '__main__':
    main()
