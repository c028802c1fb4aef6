// Saving keeps its bytes: every document the tests hand the program (the
// documents beside this test and the hostile ones) is loaded and saved, and
// the file must equal, byte for byte, the one kept under saves/references,
// written by an earlier build whose saves are known good. A document that
// does not load has no reference and must still not load.
//
// After a deliberate change of the saved form, run this test once with
// ZUN_WRITE_SAVE_REFERENCES=1 to write the references anew, and read their
// difference before committing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/documents/lowload.h"
#include "core/files/paths/path.h"
#include "core/files/search/pathlist.h"
#include "core/kernel/containers/dictionary.h"
#include "core/kernel/containers/jsonwriter.h"
#include "core/kernel/objects/object.h"
#include "core/sched/qelem.h"
#include "jpatcherlib/patcher/file/jpatcher_file.h"
#include "jpatcherlib/patcher/file/jpatcher_save.h"
#include "jpatcherlib/patcher/jpatcher.h"

namespace {

namespace fs = std::filesystem;

const fs::path k_saves = fs::path(ZUN_SOURCE_DIR) / "tests/app/saves";
const fs::path k_hostile = fs::path(ZUN_SOURCE_DIR) / "tests/app/hostile";

std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The documents of a folder, in name order, without the sidecars.
std::vector<fs::path> documents(const fs::path &folder)
{
    std::vector<fs::path> out;
    for (const fs::directory_entry &e : fs::directory_iterator(folder)) {
        std::string ext = e.path().extension().string();
        if (e.is_regular_file() && ext != ".expect" && ext != ".md")
            out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Where a document's reference lies: named for its folder and itself.
fs::path reference_for(const fs::path &document)
{
    return k_saves / "references" / (document.parent_path().filename().string() + "_" + document.filename().string());
}

// The patcher's dictionary as copying makes it (boxes and cords as arrays of
// dictionaries), written as JSON.
std::string dictionary_text(t_jpatcher *p)
{
    std::string text;
    t_dictionary *d = dictionary_new();
    t_object *writer = jsonwriter_new();
    t_handle out = nullptr;
    if (jpatcher_appendtodictionary(p, d) == 0 && jsonwriter_writedictionary(writer, (t_object *)d) == 0 &&
        jsonwriter_getoutput(writer, &out) == 0 && out)
        text.assign(*out, (size_t)((t_jsonwriter *)writer)->w_length);
    object_free(writer);
    object_free(d);
    return text;
}

// Loads the document from a copy of its folder (which is on the search path
// for its abstractions) and saves it there; the saved text, or nothing
// when the document did not load. The file's text is written straight from
// the patcher: it must equal the patcher's dictionary written as JSON.
bool load_and_save(const fs::path &document, std::string &saved)
{
    fs::path folder = fs::path(getenv("HOME")) / "saved_bytes" / document.parent_path().filename();
    fs::create_directories(folder);
    for (const fs::path &file : documents(document.parent_path()))
        fs::copy_file(file, folder / file.filename(), fs::copy_options::overwrite_existing);
    short id = 0;
    char name[MAX_FILENAME_CHARS];
    EXPECT_EQ(path_frompathname(folder.c_str(), &id, name), 0);
    path_addsearchpath(id, 0);
    auto *p = (t_jpatcher *)fileload(document.filename().c_str(), id);
    bool loaded = p != nullptr;
    // What the load queued for the main thread runs, as the program's ticks
    // would run it (a cord loop's error display, say).
    for (int pass = 0; pass < 100; pass++)
        sched_dequeue();
    if (p) {
        EXPECT_EQ(jpatcher_saveto(p, nullptr, "zunsavedcopy.zunpat", id, 0), 0) << document;
        t_handle text = nullptr;
        long length = 0;
        EXPECT_EQ(jpatcher_tojsontext(p, &text, &length), 0) << document;
        if (text) {
            EXPECT_EQ(std::string(*text, (size_t)length), dictionary_text(p)) << document;
            sysmem_freehandle(text);
        }
        object_free(p);
        saved = read_file(folder / "zunsavedcopy.zunpat");
        fs::remove(folder / "zunsavedcopy.zunpat");
    }
    path_removepath(id);
    return loaded;
}

class SavedBytes : public ::testing::TestWithParam<fs::path> {};

#if defined(__SANITIZE_THREAD__)
// The thread sanitizer records every call in a table of its own that fills
// up long before the stack does, so a document whose cords feed back until
// the stack guard stops them cannot run under it.
bool runs_until_the_stack_guard(const fs::path &document)
{
    return document.filename() == "cord_loop_overflow.zunpat";
}
#endif

TEST_P(SavedBytes, EqualTheKeptReference)
{
    const fs::path document = GetParam();
#if defined(__SANITIZE_THREAD__)
    if (runs_until_the_stack_guard(document))
        GTEST_SKIP() << "the sanitizer's call record is shorter than the stack";
#endif
    const fs::path reference = reference_for(document);
    std::string saved;
    bool loaded = load_and_save(document, saved);
    if (getenv("ZUN_WRITE_SAVE_REFERENCES")) {
        fs::remove(reference);
        if (loaded)
            std::ofstream(reference, std::ios::binary) << saved;
        return;
    }
    ASSERT_EQ(loaded, fs::exists(reference)) << document << (loaded ? " loaded but has no reference" : " did not load");
    if (loaded) {
        EXPECT_EQ(saved, read_file(reference)) << document;
    }
}

std::vector<fs::path> all_documents()
{
    std::vector<fs::path> out = documents(k_saves);
    std::vector<fs::path> hostile = documents(k_hostile);
    out.insert(out.end(), hostile.begin(), hostile.end());
    return out;
}

INSTANTIATE_TEST_SUITE_P(Documents, SavedBytes, ::testing::ValuesIn(all_documents()),
                         [](const ::testing::TestParamInfo<fs::path> &info) {
                             std::string name = info.param.parent_path().filename().string() + "_" +
                                                info.param.filename().string();
                             for (char &c : name)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });

} // namespace
