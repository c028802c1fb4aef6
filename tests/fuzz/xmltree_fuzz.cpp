// fuzz: -max_len=65536
// Feeds arbitrary bytes to the XML reader ("readbuffer"), from a block of
// exactly the input's size, and writes whatever tree it built, however deep:
// the written file must read again without a parse error (every file the
// writer makes is well-formed; a tree without an element is not written),
// and writing that tree must give the same bytes. It prints the tree too.
// Built by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "core/kernel/messages/atom.h"
#include "core/kernel/objects/object.h"
#include "core/kernel/objects/symbol.h"
#include "core/xml/xmltree.h"
#include "core/xml/xmltree_io.h"
#include "quiet_start.h"

namespace {

// Writes the document to the file; its bytes, or false when no file was written.
bool write_file(t_xmltree_document *d, const std::string &path, std::string &bytes)
{
    unlink(path.c_str());
    t_atom a;
    atom_setsym(&a, gensym(path.c_str()));
    xmltree_document_write(d, nullptr, 1, &a);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = [] {
        fuzz_start_quietly();
        const char *tmp = getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/xmltree_fuzz_" + std::to_string(getpid()) + ".xml";
    }();
    std::unique_ptr<char[]> block(new char[size]);
    memcpy(block.get(), data, size);
    t_xmltree_document *first = xmltree_document_new();
    xmltree_document_read_frombuffer(first, block.get(), (long)size);
    block.reset();
    std::string once, twice;
    if (write_file(first, path, once)) {
        t_xmltree_document *second = xmltree_document_new();
        if (xmltree_document_read_frombuffer(second, once.data(), (long)once.size()) != 0)
            abort();   // the writer made a file that is not well-formed
        second->encoding = first->encoding;
        second->header = first->header;
        if (!write_file(second, path, twice) || once != twice)
            abort();   // the layout is not stable
        object_free(second);
    }
    xmltree_document_print(first);
    object_free(first);
    unlink(path.c_str());
    return 0;
}
