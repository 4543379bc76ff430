#include "remote_probe.h"

#include <gtest/gtest.h>

#include <tlhelp32.h>

#include <fstream>

#include "temporary_file.h"
#include "wait_until.h"

namespace morvel_test {
namespace {

constexpr char probe_dll[] = WINDOW_PROBE_DLL;
constexpr char probe_export[] = "probe_window";

// A zero-terminated string copied into the other process, freed with it.
class RemoteString {
public:
    RemoteString(HANDLE process, const std::string& text) : process_(process) {
        address_ = VirtualAllocEx(process, nullptr, text.size() + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (address_ != nullptr && !WriteProcessMemory(process, address_, text.c_str(), text.size() + 1, nullptr)) {
            VirtualFreeEx(process, address_, 0, MEM_RELEASE);
            address_ = nullptr;
        }
    }
    ~RemoteString() {
        if (address_ != nullptr) {
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        }
    }
    RemoteString(const RemoteString&) = delete;
    RemoteString& operator=(const RemoteString&) = delete;

    void* address() const { return address_; }

private:
    HANDLE process_;
    void* address_ = nullptr;
};

// Runs start(argument) on a new thread of the process; its exit code, or nothing.
bool run_remote_thread(HANDLE process, DWORD_PTR start, void* argument, DWORD& exit_code) {
    const HANDLE thread = CreateRemoteThread(process, nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(start),
                                             argument, 0, nullptr);
    if (thread == nullptr) {
        ADD_FAILURE() << "CreateRemoteThread failed, error " << GetLastError();
        return false;
    }
    const bool ended = WaitForSingleObject(thread, static_cast<DWORD>(default_patience.count())) == WAIT_OBJECT_0;
    const bool read = ended && GetExitCodeThread(thread, &exit_code);
    CloseHandle(thread);
    if (!read) {
        ADD_FAILURE() << "the remote thread did not end in time";
    }
    return read;
}

// Where the other process has a module, by its file name; 0 if it has none of that name.
DWORD_PTR module_base(DWORD process_id, const std::string& file_name) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process_id);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return 0;
    }
    MODULEENTRY32 module{};
    module.dwSize = sizeof module;
    DWORD_PTR base = 0;
    for (BOOL more = Module32First(snapshot, &module); more && base == 0; more = Module32Next(snapshot, &module)) {
        if (lstrcmpiA(module.szModule, file_name.c_str()) == 0) {
            base = reinterpret_cast<DWORD_PTR>(module.modBaseAddr);
        }
    }
    CloseHandle(snapshot);
    return base;
}

// The DLL's base in the other process. kernel32 sits at the same address in every process
// of an architecture, so LoadLibraryA's address here is its address there. The thread's
// exit code holds only 32 bits of the module handle: the base is read from the module list.
DWORD_PTR load_probe(HANDLE process) {
    const RemoteString path(process, probe_dll);
    const auto load = reinterpret_cast<DWORD_PTR>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA"));
    const std::string dll(probe_dll);
    const std::string file_name = dll.substr(dll.find_last_of("\\/:") + 1);
    DWORD loaded = 0;
    const DWORD_PTR base = path.address() != nullptr && run_remote_thread(process, load, path.address(), loaded)
                               ? module_base(GetProcessId(process), file_name)
                               : 0;
    if (base == 0) {
        ADD_FAILURE() << "cannot load " << probe_dll << " into the program";
    }
    return base;
}

// The export's offset from the DLL's base is the same wherever the DLL was loaded.
DWORD_PTR probe_offset() {
    const HMODULE local = LoadLibraryA(probe_dll);
    const FARPROC probe = local == nullptr ? nullptr : GetProcAddress(local, probe_export);
    if (probe == nullptr) {
        ADD_FAILURE() << "no " << probe_export << " in " << probe_dll << ", error " << GetLastError();
    }
    const DWORD_PTR offset =
        probe == nullptr ? 0 : reinterpret_cast<DWORD_PTR>(probe) - reinterpret_cast<DWORD_PTR>(local);
    if (local != nullptr) {
        FreeLibrary(local);
    }
    return offset;
}

std::map<std::string, std::string> read_values(const std::string& path) {
    std::map<std::string, std::string> values;
    std::ifstream file(path);
    for (std::string text; std::getline(file, text);) {
        const auto equals = text.find('=');
        if (equals != std::string::npos) {
            values[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    return values;
}

bool run_probe(HANDLE process, DWORD_PTR probe, const std::string& output_path) {
    const RemoteString path(process, output_path);
    DWORD result = 0;
    if (path.address() == nullptr || !run_remote_thread(process, probe, path.address(), result)) {
        return false;
    }
    if (result != 0) {
        ADD_FAILURE() << "the probe ended with " << result;
    }
    return result == 0;
}

}  // namespace

std::map<std::string, std::string> probe_in_process(HWND window) {
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    const HANDLE process = OpenProcess(PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION |
                                           PROCESS_VM_READ | PROCESS_VM_WRITE,
                                       FALSE, process_id);
    if (process == nullptr) {
        ADD_FAILURE() << "cannot open process " << process_id << ", error " << GetLastError();
        return {};
    }
    const std::string output_path = win32_test::make_temporary_file("mvp");
    const DWORD_PTR offset = probe_offset();
    const DWORD_PTR base = offset == 0 ? 0 : load_probe(process);
    std::map<std::string, std::string> values;
    if (base != 0 && run_probe(process, base + offset, output_path)) {
        values = read_values(output_path);
    }
    CloseHandle(process);
    DeleteFileA(output_path.c_str());
    return values;
}

}  // namespace morvel_test
