// The remote-object protocol's framing: messages written byte for byte,
// read back from raw bytes however their lines end, and the sizes a peer
// may not exceed.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "core/kernel/memory/sysmem.h"
#include "core/kernel/messages/atom.h"
#include "core/kernel/messages/atom_build.h"
#include "core/kernel/objects/mess.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "zunremote/connection_internal.h"
#include "zunremote/zunremote_runtime.h"

namespace {

// A connection over one end of a socket pair; the test holds the other end.
struct Pair {
    // The connection gets fds[0] and the test keeps fds[1], so the destructor closes only the peer
    // itself. The pair is a connected byte stream, so no listener or server is involved.
    Pair()
    {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        conn = tcpconnection_newfromfd(fds[0]);
        peer = fds[1];
    }
    ~Pair()
    {
        object_free(conn);
        if (peer >= 0)
            close(peer);
    }
    // The bytes go out before anything reads them, so they must fit in the socket's buffer or this
    // write would block. A failed ASSERT_EQ returns from put() only; the calling test carries on.
    void put(const std::string &bytes) { ASSERT_EQ(write(peer, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
    // Bytes already written stay readable after the close, and the end of the stream follows them.
    // Setting peer to -1 keeps the destructor from closing the descriptor a second time.
    void hangup()
    {
        close(peer);
        peer = -1;
    }
    t_object *conn;
    int peer;
};

// Everything the peer has been sent so far (the connection is closed first).
std::string sent(Pair &p)
{
    // The loop below ends only when read() returns 0 or an error. With the connection still open
    // it would block once the buffer was empty, so a Pair can send nothing more after this call.
    object_method(p.conn, gensym("disconnect"));
    std::string all;
    char buf[256];
    ssize_t n;
    while ((n = read(p.peer, buf, sizeof buf)) > 0)
        all.append(buf, size_t(n));
    return all;
}

// Turns atoms into text that a table can hold. Quoting keeps symbols apart from numbers: the
// symbol foo comes back as "foo" with its quotes, the long 5 as a bare 5.
std::string atoms_text(long ac, t_atom *av)
{
    char *text = nullptr;
    long size = 0;
    if (ac == 0)
        return "";
    atom_gettext(ac, av, &size, &text, ATOMTEXT_QUOTE);
    std::string s = text ? text : "";
    sysmem_freeptr(text);
    return s;
}

struct Read {
    // No expected result in this file is -2, so a value that was never filled in cannot pass for a
    // real one.
    long result = -2;
    std::string name;
    std::string atoms;
    long flags = -1;
    std::string content;
};

// Reads one message and copies it into strings, so that the atoms and the content, which belong to
// the caller, can be freed here whether the read succeeded or not.
Read read_one(t_object *conn)
{
    Read r;
    t_symbol *name = nullptr;
    // These start at zero and null so that a read that fails before storing anything still gives
    // the blank fields the failing table rows expect.
    long ac = 0, flags = 0, length = 0;
    t_atom *av = nullptr;
    char *content = nullptr;
    r.result = zunremote_doreadmessage(conn, &name, &ac, &av, &flags, &length, &content);
    r.name = name ? name->s_name : "";
    r.atoms = atoms_text(ac, av);
    r.flags = flags;
    // The content is copied by its length rather than up to a zero byte, so the four bytes w, 0,
    // y, z survive. A null content becomes an empty string whatever the length says.
    r.content.assign(content ? content : "", content ? size_t(length) : 0);
    sysmem_freeptr(reinterpret_cast<char *>(av));
    sysmem_freeptr(content);
    return r;
}

TEST(ZunremoteSend, WritesTheExactBytes)
{
    t_atom foo, quoted[2], mixed[3];
    atom_setsym(&foo, gensym("foo"));
    atom_setsym(quoted, gensym("a\"b\\c"));
    atom_setlong(quoted + 1, -3);
    atom_setlong(mixed, 7);
    atom_setfloat(mixed + 1, 2.5);
    atom_setsym(mixed + 2, gensym("two words"));
    struct Case {
        const char *name;
        long ac;
        t_atom *av;
        long flags;
        long length;
        const char *content;
        // Rows with atoms need an explicit length because a zero byte follows the atoms' text, and
        // a plain literal would stop there. For object_get: 26 bytes up to the blank, 5 for the
        // quoted foo, 1 zero byte and 2 for the line end make 34.
        std::string bytes;
    } cases[] = {
        {"object_free", 0, nullptr, 0, 0, nullptr, "remote message object_free\r\n"},
        {"object_get", 1, &foo, 0, 0, nullptr, std::string("remote message object_get \"foo\"\0\r\n", 34)},
        {"m", 2, quoted, 0, 0, nullptr, std::string("remote message m \"a\\\"b\\\\c\" -3\0\r\n", 32)},
        {"m", 3, mixed, 0, 0, nullptr, std::string("remote message m 7 2.5 \"two words\"\0\r\n", 37)},
        {"x", 0, nullptr, 1, 3, "abc", "remote flags 1 content-length 3 message x\r\nabc\r\n"},
        {"x", 0, nullptr, 0, 3, nullptr, "remote message x\r\n"},   // a length without bytes is not announced
        {"x", 0, nullptr, 6, 0, "abc", "remote flags 6 message x\r\n"},
    };
    // Each case needs a fresh pair, since sent() closes the connection to collect the bytes.
    for (const Case &c : cases) {
        Pair p;
        EXPECT_EQ(zunremote_sendmessage(p.conn, gensym(c.name), c.ac, c.av, c.flags, c.length, c.content), 0);
        EXPECT_EQ(sent(p), c.bytes) << c.name;
    }
}

TEST(ZunremoteSend, RefusesAHeaderPastItsLimitAndAClosedStream)
{
    Pair p;
    EXPECT_EQ(zunremote_sendmessage(p.conn, gensym(std::string(2100, 'n').c_str()), 0, nullptr, 0, 0, nullptr), -1);
    // The explicit disconnect makes the second refusal depend on the closed stream alone, whatever
    // state the overlong header left the connection in.
    object_method(p.conn, gensym("disconnect"));
    EXPECT_EQ(zunremote_sendmessage(p.conn, gensym("x"), 0, nullptr, 0, 0, nullptr), -1);
}

TEST(ZunremoteRead, ParsesLinesHoweverTheyEnd)
{
    struct Case {
        // The row with content is 53 bytes: 45 of header, a line end, 4 of content with a zero
        // byte among them, and a line end. The "short" row delivers 5 of its 9 announced bytes, so
        // the whole message fails and even its name stays blank.
        std::string bytes;
        long result;
        const char *name;
        const char *atoms;
        long flags;
        std::string content;
    } cases[] = {
        {std::string("remote message object_get \"foo\"\0\r\n", 34), 0, "object_get", "\"foo\"", 0, ""},
        {"remote message a 1 2\n", 0, "a", "1 2", 0, ""},                       // no "\r"
        {"\r\n\n\r\rremote message a\r\r\n", 0, "a", "", 0, ""},                // empty lines, doubled "\r"
        {std::string("remote flags 3 content-length 4 message b 1.5\r\nw\0yz\r\n", 53), 0, "b", "1.5", 3,
         std::string("w\0yz", 4)},
        {"noise remote message c\r\n", 0, "c", "", 0, ""},
        {"hello\r\n", -1, "", "", 0, ""},
        {"remote flags 1\r\n", -1, "", "", 0, ""},                              // no blank after the flags
        {"remote content-length 2 nothing\r\nzz\r\n", -1, "", "", 0, ""},       // no name, content still read
        {"remote content-length 9 message d\r\nshort", -1, "", "", 0, ""},
        {"remote mess", -1, "", "", 0, ""},
    };
    for (const Case &c : cases) {
        Pair p;
        p.put(c.bytes);
        // Hanging up lets the unfinished rows end: without it, "remote mess" would leave the
        // reader waiting for the rest of the line.
        p.hangup();
        Read r = read_one(p.conn);
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.name, c.name);
        EXPECT_EQ(r.atoms, c.atoms);
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_EQ(r.content, c.content);
    }
}

// Sends through one pair, takes the raw bytes, and replays them through a second, so writer and
// reader are checked against each other. The long 5 after the symbol shows that the closing quote
// was found in the right place, and the count of 2 that even an empty symbol remains an atom.
TEST(ZunremoteRead, SymbolsWithQuotesAndBackslashesArriveUnchanged)
{
    const char *texts[] = {"a\"b", "back\\slash", "two words", "\"", ""};
    for (const char *text : texts) {
        Pair p;
        t_atom a[2];
        atom_setsym(a, gensym(text));
        atom_setlong(a + 1, 5);
        ASSERT_EQ(zunremote_sendmessage(p.conn, gensym("m"), 2, a, 0, 0, nullptr), 0);
        std::string bytes = sent(p);
        Pair q;
        q.put(bytes);
        q.hangup();
        t_symbol *name = nullptr;
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(zunremote_doreadmessage(q.conn, &name, &ac, &av, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(ac, 2) << text;
        EXPECT_STREQ(atom_getsym(av)->s_name, text);
        EXPECT_EQ(atom_getlong(av + 1), 5);
        sysmem_freeptr(reinterpret_cast<char *>(av));
    }
}

TEST(ZunremoteRead, AHugeContentLengthIsRefusedWithoutAllocating)
{
    // The peer stays open and never sends the content, so only a refusal based on the header can
    // end this read promptly. The stream must be closed as well, not merely the message dropped.
    Pair p;
    p.put("remote content-length 100000000000 message x\r\n");
    Read r = read_one(p.conn);
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(long(intptr_t(object_method(p.conn, gensym("isconnected")))), 0);
}

TEST(ConnectionReadline, EndsLinesAtNewlineWithoutCarriageReturns)
{
    struct Case {
        // Both carriage returns before the newline vanish, and "cd" is not part of the line. At
        // the end of the stream the result is -1, yet the bytes read so far are still handed over,
        // as "partial" shows.
        std::string bytes;
        long result;
        std::string line;
    } cases[] = {
        {"ab\r\r\ncd", 0, "ab"},
        {"partial", -1, "partial"},
        {std::string(300, 'x') + "\n", 0, std::string(300, 'x')},
        {"", -1, ""},
    };
    for (const Case &c : cases) {
        Pair p;
        p.put(c.bytes);
        p.hangup();
        char *text = nullptr;
        long length = -1;
        EXPECT_EQ(long(intptr_t(object_method(p.conn, gensym("readline"), &text, &length))), c.result);
        // Even the failing rows must yield text, if only an empty one, because the string below is
        // built from the pointer.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text, size_t(length)), c.line);
        sysmem_freeptr(text);
    }
}

TEST(ConnectionReadline, AnEndlessLineIsCutOffAndTheStreamClosed)
{
    Pair p;
    // The flood needs its own thread: the socket's buffer would fill long before 64 chunks of
    // 65536 bytes were sent, and send() would block with nobody reading. MSG_NOSIGNAL turns the
    // reader's close into an error that ends the loop instead of a signal that kills the process.
    std::thread flood([fd = p.peer] {
        std::string chunk(65536, 'z');
        for (int i = 0; i < 64; i++)   // 4 MB without a line end
            if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0)
                break;
    });
    char *text = nullptr;
    long length = -1;
    EXPECT_EQ(long(intptr_t(object_method(p.conn, gensym("readline"), &text, &length))), -1);
    // Unlike a line cut short by a hangup, an overlong one hands over none of its bytes.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(long(intptr_t(object_method(p.conn, gensym("isconnected")))), 0);
    sysmem_freeptr(text);
    // The thread must be joined before it is destroyed, and before Pair closes the descriptor it
    // sends on.
    flood.join();
}

TEST(ConnectionReadline, AClientThatStallsIsCutOffAtItsTime)
{
    Pair p;
    p.put("remote mess");
    // The peer neither finishes the line nor hangs up, so this time limit is what ends the read.
    // The 2 seconds allowed below leave room for a loaded machine.
    tcpconnection_setreadtime(p.conn, std::chrono::milliseconds(50));
    auto start = std::chrono::steady_clock::now();
    Read r = read_one(p.conn);
    EXPECT_EQ(r.result, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(long(intptr_t(object_method(p.conn, gensym("isconnected")))), 0);
}

} // namespace
