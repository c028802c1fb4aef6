#!/usr/bin/env python3
"""Tests of the layering check: each rule refuses what it must on a small
made-up build, and lets the allowed shapes through."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'scripts'))
import check_layers  # noqa: E402


def model():
    """A kernel, a scheduler above it and a test of the kernel's objects room."""
    m = check_layers.Model()
    m.owner = {
        'src/core/kernel/objects/object.cpp': 'zun_kernel',
        'src/core/kernel/objects/object.h': 'zun_kernel',
        'src/core/kernel/objects/class_internal.h': 'zun_kernel',
        'src/core/kernel/seams/purge_seam.h': 'zun_kernel',
        'src/core/kernel/objects/liveness_runtime.h': 'zun_kernel',
        'src/core/sched/clock.cpp': 'zun_sched',
        'src/core/sched/clock.h': 'zun_sched',
        'src/core/sched/sched_internal.h': 'zun_sched',
    }
    m.listed = {f: {lib} for f, lib in m.owner.items()}
    m.folders = {'zun_kernel': 'src/core/kernel', 'zun_sched': 'src/core/sched'}
    m.uses = {'zun_kernel': set(), 'zun_sched': {'zun_kernel'}}
    m.includes = {
        'src/core/kernel/objects/object.cpp': ['src/core/kernel/objects/object.h', 'src/core/kernel/objects/class_internal.h'],
        'src/core/sched/clock.cpp': ['src/core/sched/clock.h', 'src/core/kernel/objects/object.h',
                                     'src/core/kernel/seams/purge_seam.h',
                                     'src/core/kernel/objects/liveness_runtime.h'],
        'tests/core/kernel/objects/object_test.cpp': ['src/core/kernel/objects/class_internal.h',
                                                      'tests/support/objects.h'],
        'tests/support/objects.h': ['src/core/kernel/objects/object.h'],
        'tests/core/sched/clock_test.cpp': ['src/core/sched/clock.h', 'tests/support/objects.h'],
    }
    m.test_programs = {'tests/core/kernel/objects/object_test.cpp': {'zun_kernel'},
                       'tests/core/sched/clock_test.cpp': {'zun_sched', 'zun_kernel'}}
    m.symbols = {'zun_kernel': ({'object_new'}, {'malloc'}),
                 'zun_sched': ({'clock_new'}, {'object_new', 'malloc'})}
    return m


class LayerCheck(unittest.TestCase):
    def test_a_sound_build_passes(self):
        self.assertEqual(check_layers.check(model()), [])

    def test_an_upward_include_fails(self):
        m = model()
        m.includes['src/core/kernel/objects/object.cpp'].append('src/core/sched/clock.h')
        self.assertEqual(check_layers.check(m),
                         ['src/core/kernel/objects/object.cpp: includes src/core/sched/clock.h of zun_sched, '
                          'which zun_kernel does not use'])

    def test_another_librarys_private_header_fails(self):
        m = model()
        m.includes['src/core/sched/clock.cpp'].append('src/core/kernel/objects/class_internal.h')
        self.assertEqual(check_layers.check(m),
                         ['src/core/sched/clock.cpp: includes src/core/kernel/objects/class_internal.h, private to zun_kernel'])

    def test_a_test_may_open_only_its_own_librarys_private_headers(self):
        m = model()
        m.test_programs['tests/core/kernel/objects/object_test.cpp'].add('zun_sched')
        m.includes['tests/core/kernel/objects/object_test.cpp'].append('src/core/sched/sched_internal.h')
        self.assertEqual(check_layers.check(m),
                         ['tests/core/kernel/objects/object_test.cpp: includes src/core/sched/sched_internal.h, '
                          'private to zun_sched'])

    def test_a_test_includes_only_headers_of_what_its_program_links(self):
        m = model()
        m.owner['src/core/sched/qelem.h'] = 'zun_sched'
        m.includes['tests/core/kernel/objects/object_test.cpp'].append('src/core/sched/clock.h')
        m.includes['tests/support/objects.h'].append('src/core/sched/qelem.h')
        self.assertEqual(check_layers.check(m),
                         ['tests/core/kernel/objects/object_test.cpp: includes src/core/sched/clock.h of zun_sched, '
                          'which its program does not link',
                          'tests/core/kernel/objects/object_test.cpp: includes src/core/sched/qelem.h of '
                          'zun_sched (through tests/support/objects.h), which its program does not link'])

    def test_an_upward_call_fails(self):
        m = model()
        m.symbols['zun_kernel'][1].add('clock_new')
        self.assertEqual(check_layers.check(m),
                         ['zun_kernel: calls zun_sched, which it does not use: clock_new'])

    def test_unlisted_and_twice_listed_files_fail(self):
        m = model()
        m.unlisted = ['src/core/objects/stray.cpp']
        m.listed['src/core/sched/clock.h'] = {'zun_kernel', 'zun_sched'}
        self.assertEqual(check_layers.check(m),
                         ['src/core/objects/stray.cpp: listed by no library in src/CMakeLists.txt',
                          'src/core/sched/clock.h: listed by several libraries (zun_kernel, zun_sched)'])

    def test_a_folder_of_more_than_45_files_fails(self):
        m = model()
        m.folder_files = {'src/core/kernel/objects': 45, 'src/core/sched': 46}
        self.assertEqual(check_layers.check(m),
                         ['src/core/sched/: 46 files, more than 45: split it into rooms by concern'])

    def test_a_file_outside_its_librarys_folder_fails(self):
        m = model()
        m.owner['src/core/kernel/objects/clock_extra.cpp'] = 'zun_sched'
        m.owner['src/core/timing.cpp'] = 'zun_sched'
        self.assertEqual(check_layers.check(m),
                         ['src/core/kernel/objects/clock_extra.cpp: a file of zun_sched outside its folder src/core/sched/',
                          'src/core/timing.cpp: a file of zun_sched outside its folder src/core/sched/'])

    def test_a_library_may_sit_in_a_folder_inside_another_ones(self):
        m = model()
        m.folders['zun_objtools'] = 'src/core/kernel/objects/tools'
        m.owner['src/core/kernel/objects/tools/dump.cpp'] = 'zun_objtools'
        self.assertEqual(check_layers.check(m), [])
        m.owner['src/core/kernel/objects/tools/more.cpp'] = 'zun_kernel'
        self.assertEqual(check_layers.check(m),
                         ['src/core/kernel/objects/tools/more.cpp: a file of zun_kernel outside its folder src/core/kernel/'])

    def test_plug_in_code_and_the_c_test_see_only_public_headers(self):
        m = model()
        m.plugins = {'zun_drivers'}
        m.folders['zun_drivers'] = 'src/midisystem/drivers'
        m.owner['src/midisystem/drivers/driver.cpp'] = 'zun_drivers'
        m.owner['src/midisystem/drivers/driver_internal.h'] = 'zun_drivers'
        m.uses['zun_drivers'] = {'zun_kernel', 'zun_sched'}
        m.includes['src/midisystem/drivers/driver.cpp'] = [
            'src/midisystem/drivers/driver_internal.h', 'src/core/kernel/objects/object.h',
            'src/core/kernel/objects/liveness_runtime.h', 'src/core/kernel/seams/purge_seam.h']
        m.c_includes = {'src/core/kernel/objects/object.h', 'src/core/sched/clock.h',
                        'src/core/kernel/objects/liveness_runtime.h'}
        self.assertEqual(check_layers.check(m),
                         ['src/midisystem/drivers/driver.cpp: plug-in code includes '
                          'src/core/kernel/objects/liveness_runtime.h, which is not offered to plug-ins',
                          'src/midisystem/drivers/driver.cpp: plug-in code includes '
                          'src/core/kernel/seams/purge_seam.h, which is not offered to plug-ins',
                          'src/core/kernel/objects/liveness_runtime.h: included by the C test, but not offered to plug-ins'])

    def test_every_public_header_is_compiled_as_c(self):
        m = model()
        m.c_includes = {'src/core/kernel/objects/object.h'}
        m.cpp_only = set()
        self.assertEqual(check_layers.check(m),
                         ['src/core/sched/clock.h: public header not included by the C test (tests/c_api/)'])
        m.cpp_only = {'src/core/sched/clock.h'}
        self.assertEqual(check_layers.check(m), [])


if __name__ == '__main__':
    unittest.main()
