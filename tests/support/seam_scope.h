// A seam's table replaced for the length of a scope, as a test needs it:
// start from the table in force (or an empty one), change the slots the test
// cares about, and the table it replaced comes back when the scope ends.
//
//     t_patcher_seam t = patcher_seam();
//     t.inlet_loc = fake_inlet_loc;
//     SeamScope<t_patcher_seam> scope(patcher_seam_install, t);
#pragma once

template <class Table>
class SeamScope {
public:
    using Install = const Table *(*)(const Table *);

    // Installs a copy of the table until the scope ends.
    SeamScope(Install install, const Table &table) : install_(install), table_(table), old_(install(&table_)) {}
    ~SeamScope() { install_(old_); }
    SeamScope(const SeamScope &) = delete;
    SeamScope &operator=(const SeamScope &) = delete;

    // The table the scope replaced (null: none was installed).
    const Table *replaced() const { return old_; }

private:
    Install install_;
    Table table_;
    const Table *old_;
};
