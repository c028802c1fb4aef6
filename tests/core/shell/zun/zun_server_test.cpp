// The zun object's server messages: one server at a time, started on a
// port or a local socket name with the peer's URL beside it, and freed.
#include <gtest/gtest.h>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/symbol.h"
#include "core/shell/startup.h"
#include "core/shell/zun/zun.h"

#include <string>
#include "console_capture.h"
#include "zunremote/remoteobject.h"
#include "zunremote/zunserver.h"
#include "zunremote/zunserver_runtime.h"

namespace {

void send_zun(const char *message, t_atom *av = nullptr, long ac = 0)
{
    typedmess(zun_object(), gensym(message), ac, av);
}

TEST(ZunServer, StartsOneServerAndStopsIt)
{
    struct Case {
        t_atom param;
        const char *url;
    } cases[2];
    atom_setlong(&cases[0].param, 7400);
    cases[0].url = "zunremote://127.0.0.1:7401";
    atom_setsym(&cases[1].param, gensym("abc"));
    cases[1].url = "abc_LS";
    for (Case &c : cases) {
        send_zun("startzunserver", &c.param, 1);
        ASSERT_NE(zunserver_getinstance(), nullptr);
        EXPECT_STREQ(zunserver_getremoteurl()->s_name, c.url);
        t_atom other;
        atom_setsym(&other, gensym("other"));
        send_zun("startzunserver", &other, 1);   // a server runs: nothing happens
        EXPECT_STREQ(zunserver_getremoteurl()->s_name, c.url);
        EXPECT_EQ(gensym("s_zunserver_instance")->s_thing, reinterpret_cast<t_object *>(zunserver_getinstance()));
        send_zun("stopzunserver");
        EXPECT_EQ(zunserver_getinstance(), nullptr);
        EXPECT_EQ(gensym("s_zunserver_instance")->s_thing, nullptr);
    }
    send_zun("startzunserver");   // without an argument: nothing
    EXPECT_EQ(zunserver_getinstance(), nullptr);
}

TEST(ZunServer, DebugipcSwitchesTheRemoteTrace)
{
    for (long on : {1, 0}) {
        t_atom a;
        atom_setlong(&a, on);
        send_zun("debugipc", &a, 1);
        StdoutCapture out;
        EXPECT_EQ(remote_object_get("nobody_listens_here", gensym("x"), 0, nullptr), nullptr);
        if (on) {
            EXPECT_NE(out.text().find("tcpconnection_connect: nobody_listens_here failed"), std::string::npos);
        } else {
            EXPECT_EQ(out.text(), "");
        }
    }
}

TEST(ZunServer, TheCommandLineStartsTheServerOnDemand)
{
    struct Case {
        const char *commandline;
        char nocmdline;
        const char *url;   // null: no server
    } cases[] = {
        {"zun /szs 7500", 0, "zunremote://127.0.0.1:7501"},
        {"zun /szs peer", 0, "peer_LS"},
        {"zun file.zunpat", 0, nullptr},
        {nullptr, 1, "zfl_LS"},
        {nullptr, 0, nullptr},
    };
    char *saved = g_zunapp_commandline;
    char saved_flag = g_zunapp_nocmdline;
    for (const Case &c : cases) {
        std::string text = c.commandline ? c.commandline : "";
        g_zunapp_commandline = c.commandline ? text.data() : nullptr;
        g_zunapp_nocmdline = c.nocmdline;
        t_symbol *url = zunserver_getremoteurl();
        if (c.url)
            EXPECT_STREQ(url ? url->s_name : "", c.url);
        else
            EXPECT_EQ(url, nullptr);
        send_zun("stopzunserver");
    }
    g_zunapp_commandline = saved;
    g_zunapp_nocmdline = saved_flag;
}

} // namespace
