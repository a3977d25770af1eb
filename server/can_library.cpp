/*
 * Loads the CAN card library with dlopen and resolves its entry points by name into a table of
 * function pointers. The caller's table is written only after every required name has resolved; a
 * library that falls short is closed again and the reason kept for LoadFailure. The handle stays
 * open until FreeCanLibrary or the destructor closes it, and the bound pointers may be called only
 * that long.
 */
#include "server/can_library.h"

#include <dlfcn.h>

#include <utility>

#include "platform/rtl/program_dir.h"

namespace dalu::server {
namespace {

// dlsym of one name into a typed function pointer.
template <typename Function>
bool Bind(void* handle, const char* name, Function*& target) {
  target = reinterpret_cast<Function*>(dlsym(handle, name));
  return target != nullptr;
}

bool BindAll(void* handle, TCanEntryPoints& p) {
  // The chain stops at the first name that does not resolve and leaves the later pointers as they
  // were, so the table must be discarded on false.
  return Bind(handle, "INIPC_initialize_board", p.initializeBoard) &&
         Bind(handle, "CANPC_reset_board", p.resetBoard) &&
         Bind(handle, "CANPC_reset_chip", p.resetChip) &&
         Bind(handle, "CANPC_initialize_chip", p.initializeChip) &&
         Bind(handle, "CANPC_initialize_chip2", p.initializeChip2) &&
         Bind(handle, "CANPC_set_mode", p.setMode) &&
         Bind(handle, "CANPC_set_mode2", p.setMode2) &&
         Bind(handle, "CANPC_set_output_control", p.setOutputControl) &&
         Bind(handle, "CANPC_set_output_control2", p.setOutputControl2) &&
         Bind(handle, "CANPC_set_acceptance", p.setAcceptance) &&
         Bind(handle, "CANPC_set_acceptance2", p.setAcceptance2) &&
         Bind(handle, "CANPC_enable_fifo_transmit_ack", p.enableFifoTransmitAck) &&
         Bind(handle, "CANPC_enable_fifo_transmit_ack2", p.enableFifoTransmitAck2) &&
         Bind(handle, "CANPC_start_chip", p.startChip) &&
         Bind(handle, "CANPC_send_data", p.sendData) &&
         Bind(handle, "CANPC_send_data2", p.sendData2) &&
         Bind(handle, "CANPC_send_remote", p.sendRemote) &&
         Bind(handle, "CANPC_send_remote2", p.sendRemote2) &&
         Bind(handle, "CANPC_read_ac", p.readAc);
}

}  // namespace

TCanLibraryBinder::TCanLibraryBinder(std::filesystem::path path) : path_(std::move(path)) {}

TCanLibraryBinder::~TCanLibraryBinder() { FreeCanLibrary(); }

std::filesystem::path TCanLibraryBinder::DefaultPath() {
  return rtl::ExecutableDir() / "libcan_ac2.so";
}

bool TCanLibraryBinder::LoadCanLibrary(TCanEntryPoints& points) {
  // A call while the library is already loaded answers true without touching points, so the caller
  // has to keep the table that the first call filled.
  if (handle_ != nullptr) return true;
  void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = dlerror();
    loadFailure_ = error != nullptr ? error : path_.string() + " cannot be loaded";
    return false;
  }
  TCanEntryPoints bound{};
  if (!BindAll(handle, bound)) {
    loadFailure_ = path_.string() + " lacks an entry point of the card";
    dlclose(handle);
    return false;
  }
  // The result is ignored because this name is optional; TCanManager::Check tests errorText for
  // null before calling it.
  Bind(handle, "CANPC_error_text", bound.errorText);
  loadFailure_.clear();
  handle_ = handle;
  points = bound;
  return true;
}

void TCanLibraryBinder::FreeCanLibrary() {
  if (handle_ == nullptr) return;
  dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace dalu::server
