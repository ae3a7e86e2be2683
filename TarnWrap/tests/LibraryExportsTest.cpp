// libTarnWrap's dynamic symbol table names exactly the library's interface: its C functions and the one data
// item, nothing of its helpers, of the enabler or of the templates it instantiates.
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::set<std::string> kInterface = {
    "c_bPersistenceEnabled",
    // Service lifetime, lookups, word-clock master and sample rate.
    "WrapMyExternal", "WrapDelete", "WrapGetNumBuses", "WrapGetBusManager", "WrapGetDevice",
    "WrapGetDeviceFromBusNo", "WrapGetNumDevices", "WrapForceBusRecache", "WrapIsLoading", "WrapSetClkMaster",
    "WrapSetClockMaster", "WrapGetClockMaster", "WrapSetSampleRate", "WrapGetSampleRate",
    "WrapGetAvailableSampleRates",
    // Configurations.
    "WrapSaveConfiguration", "WrapLoadConfiguration", "WrapLoadLastConfiguration", "WrapDisconnectAll",
};

// The names of the symbols an ELF64 shared object defines in its dynamic symbol table; empty when the file is
// not one.
std::set<std::string> definedDynamicSymbols(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    Elf64_Ehdr header{};
    if (image.size() < sizeof header) return names;
    std::memcpy(&header, image.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return names;

    auto section = [&](std::size_t index) {
        Elf64_Shdr s{};
        const std::size_t at = header.e_shoff + index * sizeof s;
        if (at + sizeof s <= image.size()) std::memcpy(&s, image.data() + at, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_offset + symbols.sh_size > image.size()) continue;
        const Elf64_Shdr strings = section(symbols.sh_link);
        for (std::size_t at = symbols.sh_offset; at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol{};
            std::memcpy(&symbol, image.data() + at, sizeof symbol);
            const unsigned type = ELF64_ST_TYPE(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (type != STT_FUNC && type != STT_OBJECT)) continue;
            if (symbol.st_name >= strings.sh_size || strings.sh_offset + strings.sh_size > image.size()) continue;
            const char* name = image.data() + strings.sh_offset + symbol.st_name;
            names.insert(std::string(name, strnlen(name, strings.sh_size - symbol.st_name)));
        }
    }
    return names;
}

TEST(LibraryExports, TheDynamicSymbolsAreExactlyTheInterface) {
    EXPECT_EQ(definedDynamicSymbols(TARN_WRAP_LIBRARY), kInterface);
}

}  // namespace
