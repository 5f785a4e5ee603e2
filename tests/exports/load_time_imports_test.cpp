// A program linked as a game links: against an import library made from the
// export lists, importing every exported name at load time. The Windows loader
// must resolve all of them before main runs, or the program does not start.
// Wine's loader is more lenient than Windows': it starts the program anyway
// and binds a missing import to a stub of its own, so the test also checks
// that each import is bound to the DLL's export of that name.
//
// The names are declared here as plain imported functions, not through the
// public header: a game's own declarations are the game's, and only the names
// matter to the loader.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

extern "C" {
#define YOXI_EXPORT(name) __declspec(dllimport) void name(void);
#include "export_names.inc"
#undef YOXI_EXPORT
}

namespace {

struct Import {
    const char* name;
    void* address;  // read from the program's import address table
};

// Built at run time: the address of an imported function is read from the
// import address table, which the loader fills; a table built at compile time
// would hold the addresses of the program's jump stubs instead.
std::vector<Import> imports() {
    std::vector<Import> all;
#define YOXI_EXPORT(name) all.push_back({#name, reinterpret_cast<void*>(&name)});
#include "export_names.inc"
#undef YOXI_EXPORT
    return all;
}

HMODULE shimModule() { return GetModuleHandleW(L"yoxi_shim_w64.dll"); }

// The names this program's import directory takes from yoxi_shim_w64.dll.
std::set<std::string> namesImportedFromShim() {
    std::set<std::string> names;
    auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto* desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
    for (; desc->Name != 0; ++desc) {
        if (_stricmp(reinterpret_cast<const char*>(base + desc->Name), "yoxi_shim_w64.dll") != 0)
            continue;
        auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA64*>(
            base + (desc->OriginalFirstThunk ? desc->OriginalFirstThunk : desc->FirstThunk));
        for (; thunk->u1.AddressOfData != 0; ++thunk) {
            if (IMAGE_SNAP_BY_ORDINAL64(thunk->u1.Ordinal)) {
                names.insert("#ordinal");
                continue;
            }
            auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + thunk->u1.AddressOfData);
            names.insert(reinterpret_cast<const char*>(byName->Name));
        }
    }
    return names;
}

TEST(LoadTimeImports, TheProgramImportsEveryListedNameByName) {
    std::set<std::string> listed;
    for (const Import& i : imports()) listed.insert(i.name);
    EXPECT_EQ(namesImportedFromShim(), listed);
}

TEST(LoadTimeImports, EveryImportIsBoundToTheDllsExportOfThatName) {
    HMODULE dll = shimModule();
    ASSERT_NE(dll, nullptr) << "the loader did not load yoxi_shim_w64.dll with the program";
    auto* base = reinterpret_cast<const unsigned char*>(dll);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const unsigned char* end = base + nt->OptionalHeader.SizeOfImage;
    for (const Import& i : imports()) {
        SCOPED_TRACE(i.name);
        ASSERT_NE(i.address, nullptr);
        // Bound into the DLL's image, to the very export of that name.
        auto* at = static_cast<const unsigned char*>(i.address);
        EXPECT_TRUE(at >= base && at < end);
        EXPECT_EQ(i.address, reinterpret_cast<void*>(GetProcAddress(dll, i.name)));
    }
}

TEST(LoadTimeImports, CallsThroughTheImportsWorkAfterShutdown) {
    // The game's own declarations of the entry points used here.
    using Create = void* (*)(const void*, uint32_t, const void*);
    using SetStageSize = void (*)(void*, int32_t, int32_t);
    using Properties = const int32_t* (*)(void*);  // stage width comes first
    using Destroy = void (*)(void*);
    YoxiShutdown();
    void* player = reinterpret_cast<Create>(&YoxiPlayerCreateFromMemory)("FWS", 3, nullptr);
    ASSERT_NE(player, nullptr);
    reinterpret_cast<SetStageSize> (&YoxiPlayerSetStageSize)(player, 321, 123);
    EXPECT_EQ(reinterpret_cast<Properties>(&YoxiPlayerProperties)(player)[0], 321);
    reinterpret_cast<Destroy> (&YoxiPlayerDestroy)(player);
}

}  // namespace
