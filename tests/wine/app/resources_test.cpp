// The icon resource of morvel.exe and the version resources of the shipped binaries,
// read from the files.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "morvel_run.h"
#include "morvel_version.h"

namespace morvel_test {
namespace {

#pragma pack(push, 2)
// The group resource is read by laying these structs over its bytes. The header takes 6 bytes, so
// the first entry begins at offset 6 and its DWORD at offset 14, which is no multiple of four.
// Two-byte packing allows that alignment and keeps an entry at 14 bytes instead of 16.
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colour_count;
    BYTE reserved;
    WORD planes;
    WORD bit_count;
    DWORD bytes;
    // Names the RT_ICON resource that holds this entry's image; the group itself has no pixels.
    WORD id;
};
#pragma pack(pop)

// Works out to 0x0411, the language half of the 041104B0 block that version_string reads.
constexpr WORD japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

// Built on each call, since main fills program_folder only after namespace-scope constants are
// initialized.
std::string image_path() {
    return program_folder + "\\morvel.exe";
}

class ProgramFile : public testing::Test {
protected:
    void SetUp() override {
        // Mapped as data, the program's code does not run and its imports are not loaded; only its
        // resources are read.
        module = LoadLibraryExA(image_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override { FreeLibrary(module); }

    // The pointer leads into the mapped module, so it is valid only until TearDown frees it. A
    // resource that is not found gives null, which callers must check.
    const void* resource(LPCSTR type, LPCSTR name, WORD language) const {
        // FindResourceExA takes the type before the name, the reverse of FindResourceA.
        const HRSRC found = FindResourceExA(module, type, name, language);
        return found == nullptr ? nullptr : LockResource(LoadResource(module, found));
    }

    HMODULE module = nullptr;
};

// The LONG_PTR carries the address of the caller's vector. Returning TRUE keeps the enumeration
// going, so a second language would be collected too.
BOOL CALLBACK collect_language(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages) {
    reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
    return TRUE;
}

TEST_F(ProgramFile, IconIsOne32x32ImageIn16ColoursInJapanese) {
    std::vector<WORD> languages;
    EnumResourceLanguagesA(module, RT_GROUP_ICON, MAKEINTRESOURCEA(101), collect_language,
                           reinterpret_cast<LONG_PTR>(&languages));
    // Comparing the whole list fails on an extra language as well as on a missing one.
    EXPECT_EQ(languages, std::vector<WORD>{japanese});

    const auto* group = static_cast<const IconGroupHeader*>(resource(RT_GROUP_ICON, MAKEINTRESOURCEA(101), japanese));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->type, 1);
    // Fatal, because the entry read next exists only if the count is not zero.
    ASSERT_EQ(group->count, 1);
    const auto& entry = *reinterpret_cast<const IconGroupEntry*>(group + 1);
    EXPECT_EQ(entry.width, 32);
    EXPECT_EQ(entry.height, 32);
    EXPECT_EQ(entry.colour_count, 16);
    EXPECT_EQ(entry.bit_count, 4);

    // An RT_ICON image starts directly with its bitmap header; it has no file header before it.
    const auto* image = static_cast<const BITMAPINFOHEADER*>(resource(RT_ICON, MAKEINTRESOURCEA(entry.id), japanese));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->biWidth, 32);
    EXPECT_EQ(image->biHeight, 64);  // the colour image over its mask
    EXPECT_EQ(image->biBitCount, 4);
    EXPECT_EQ(image->biCompression, static_cast<DWORD>(BI_RGB));
}

// Looks up one named string and copies it out of info. A name that is absent gives an empty
// string, so the caller's comparison reports it.
std::string version_string(const std::vector<char>& info, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    // The block name is the language and code page in hex: 0411 is Japanese, 04B0 is 1200,
    // Unicode.
    const std::string path = std::string("\\StringFileInfo\\041104B0\\") + name;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) {
        return {};
    }
    // The length counts the terminating null: "MORVEL" comes back as 7, and 6 characters are kept.
    return std::string(value, length - 1);
}

// Every shipped binary, and the virtual board's tessel.dll, carries the one version of the
// project, each with its own names; the virtual one says what it is.
struct VersionedFile {
    // The path is joined without a separator, so a folder that is not empty must end in its own
    // backslash.
    const char* folder;  // under the program folder, or ""
    const char* name;
    DWORD file_type;
    const char* internal_name;
    const char* description;
};
constexpr VersionedFile versioned_files[] = {
    {"", "morvel.exe", VFT_APP, "morvel", "MORVEL: text on a character LCD panel"},
    {"", "tessel.dll", VFT_DLL, "tessel", "tessel: USB-IO boards over HID"},
    {"", "morvel-lcd.exe", VFT_APP, "morvel-lcd", "morvel-lcd: the panel from a command line"},
    {"virtual\\", "tessel.dll", VFT_DLL, "tessel",
     "tessel (virtual board): an emulated USB-IO board and panel, no hardware"},
};

// The ASSERT macros need a function returning void. A fatal failure leaves only this call, so the
// loop still checks the remaining files.
void expect_project_version(const VersionedFile& file) {
    const std::string path = program_folder + "\\" + file.folder + file.name;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
    ASSERT_NE(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(MORVEL_VERSION_MINOR, MORVEL_VERSION_MAJOR));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(MORVEL_VERSION_BUILD, MORVEL_VERSION_PATCH));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, file.file_type);
    EXPECT_EQ(version_string(info, "FileVersion"), MORVEL_VERSION_TEXT);
    EXPECT_EQ(version_string(info, "ProductVersion"), MORVEL_VERSION_TEXT);
    EXPECT_EQ(version_string(info, "ProductName"), "MORVEL");
    EXPECT_EQ(version_string(info, "LegalCopyright"), MORVEL_COPYRIGHT);
    EXPECT_EQ(version_string(info, "InternalName"), file.internal_name);
    EXPECT_EQ(version_string(info, "OriginalFilename"), file.name);
    EXPECT_EQ(version_string(info, "FileDescription"), file.description);
}

TEST(ProgramVersion, EachShippedBinaryCarriesTheProjectVersion) {
    for (const VersionedFile& file : versioned_files) {
        // The folder is part of the trace because two entries share the name tessel.dll.
        SCOPED_TRACE(std::string(file.folder) + file.name);
        expect_project_version(file);
    }
}

}  // namespace
}  // namespace morvel_test
