// The remote synchroniser of the search path: what it tells a peer when the
// search path changes here, and that a peer's requests are carried out only
// once the remote layer has checked the peer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "file_tree.h"
#include "test_folder.h"
#include "core/kernel/containers/atomarray.h"
#include "core/files/search/pathlist.h"
#include "core/files/search/pathlist_internal.h"
#include "core/files/paths/remote_seam.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"

namespace {

// These variables are shared by the seam functions in connect() and by the tests: record_send adds
// one line here for each message told to the peer, and s_checked is what the seam answers when
// asked whether the peer is checked. Both outlive a test, so SetUp resets them.
std::vector<std::string> s_sent;
long s_checked = 0;
t_object *s_remote = reinterpret_cast<t_object *>(&s_sent);   // any address stands for the peer's object

// Flattens a message to one line so that a test can compare it whole: the message name, then each
// argument after a space, symbols by name and other atoms as integers. A folder symbol and the
// integer 1 give "addpath Linux:/.../mine 1".
t_err record_send(t_object *remote, t_symbol *msg, long ac, t_atom *av, t_atom *)
{
    std::string line = msg->s_name;
    for (long i = 0; i < ac; i++)
        line += " " + (atom_gettype(av + i) == ATOMTYPE_SYMBOL ? std::string(atom_getsym(av + i)->s_name)
                                                               : std::to_string(atom_getlong(av + i)));
    if (remote == s_remote)
        s_sent.push_back(line);
    return ERR_NONE;
}

class RemoteSync : public TestFolder {
protected:
    void SetUp() override
    {
        TestFolder::SetUp();
        // The search lists are global, so they are emptied before and after each test; the tests
        // count on a null first entry meaning an empty search path.
        path_freealllists();
        s_sent.clear();
        s_checked = 0;
        t_atom id;
        atom_setsym(&id, gensym("peer"));
        // The object's single argument is the symbol "peer", the same one that the look-up in
        // connect() turns into s_remote. With another name the look-up gives null and nothing
        // would be recorded.
        sync = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("remotezunpathsync"), 1, &id));
        ASSERT_NE(sync, nullptr);
        make_dirs(root + "/mine");
        make_dirs(root + "/theirs");
    }
    void TearDown() override
    {
        // The seam goes first, so that freeing the object and emptying the lists cannot reach
        // record_send.
        remote_seam_install(nullptr);
        object_free(sync);
        path_freealllists();
    }
    void connect()
    {
        // Only the table's address is handed over, so it is static to outlive this call. Its
        // lambdas capture nothing, as plain function pointers require, and read s_checked at call
        // time: a test may change the flag after connecting.
        static const t_remote_seam peer = {
            [](t_object *) -> long { return s_checked; },
            []() { return gensym("local://server"); },
            [](t_symbol *, t_symbol *id) { return id == gensym("peer") ? s_remote : nullptr; },
            record_send,
        };
        remote_seam_install(&peer);
    }
    long request(const char *msg, std::vector<t_atom> args)
    {
        t_atom rv;
        // A method that never sets its return value shows up as 99 and cannot pass for 0 or -1.
        atom_setlong(&rv, 99);
        object_method_typed(sync, gensym(msg), long(args.size()), args.data(), &rv);
        return long(atom_getlong(&rv));
    }
    static t_atom sym(const std::string &s)
    {
        t_atom a;
        atom_setsym(&a, gensym(s.c_str()));
        return a;
    }
    std::string pathname(const char *leaf) { return "Linux:" + root + "/" + leaf; }

    t_object *sync = nullptr;
};

} // namespace

TEST_F(RemoteSync, APeersRequestsAreRefusedUntilThePeerIsChecked)
{
    connect();
    ConsoleCapture cap;
    for (const char *msg : {"addpath", "removepath", "getallpaths"})
        EXPECT_EQ(request(msg, {sym(root + "/theirs")}), -1) << msg;
    EXPECT_EQ(*path_searchlist(), nullptr);
    EXPECT_TRUE(cap.mentions(1, "addpath: refused: the remote peer is not checked"));

    // Without the remote layer no peer is ever checked.
    remote_seam_install(nullptr);
    // The flag alone is not enough: with the seam removed, the function that reads it is no longer
    // there to ask.
    s_checked = 1;
    EXPECT_EQ(request("addpath", {sym(root + "/theirs")}), -1);
    EXPECT_EQ(*path_searchlist(), nullptr);
}

TEST_F(RemoteSync, ChangesHereAreToldAndAPeersChangesAreNotEchoed)
{
    connect();
    path_addpath(folder_id(root + "/mine"), 1, 0);
    path_removepath(folder_id(root + "/mine"));
    EXPECT_EQ(s_sent, (std::vector<std::string>{"addpath " + pathname("mine") + " 1",
                                                "removepath " + pathname("mine") + " 0"}));
    // This folder is added before s_sent is cleared, so its own message does not count in the last
    // check, which wants no message at all for the peer's removal.
    path_addpath(folder_id(root + "/theirs"), 1, 0);
    s_sent.clear();
    s_checked = 1;

    t_atom rv;
    atom_setlong(&rv, 0);
    object_method_typed(sync, gensym("getallpaths"), 0, nullptr, &rv);
    // The answer is a flat array of two atoms for a folder, its name and a number, so one folder
    // gives a count of 2. The caller owns the array and frees it.
    auto *pairs = static_cast<t_atomarray *>(atom_getobj(&rv));
    ASSERT_NE(pairs, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(pairs, &ac, &av);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(std::string(atom_getsym(av)->s_name), pathname("theirs"));
    EXPECT_EQ(atom_getlong(av + 1), 1);
    object_free(pairs);

    EXPECT_EQ(request("removepath", {sym(root + "/theirs")}), 0);
    EXPECT_EQ(*path_searchlist(), nullptr);
    EXPECT_TRUE(s_sent.empty());
}

// Code loads from the search path, so a peer, even a checked one, may not
// choose where it comes from.
TEST_F(RemoteSync, ACheckedPeerMayNotAddSearchFolders)
{
    connect();
    // With the peer checked, a refusal can only come from the rule on adding folders, which has a
    // console message of its own.
    s_checked = 1;
    t_atom one;
    atom_setlong(&one, 1);
    ConsoleCapture cap;
    EXPECT_EQ(request("addpath", {sym(root + "/theirs"), one}), -1);
    // addpaths takes name and number pairs, so two folders make four atoms.
    EXPECT_EQ(request("addpaths", {sym(root + "/theirs"), one, sym(root + "/mine"), one}), -1);
    EXPECT_EQ(*path_searchlist(), nullptr);
    EXPECT_TRUE(cap.mentions(1, "addpath: refused: only the user's preferences set the search path"));
    EXPECT_TRUE(cap.mentions(1, "addpaths: refused: only the user's preferences set the search path"));
}
