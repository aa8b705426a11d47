#include "platform/modules.h"

namespace {
THandleTable<TModuleRecord>& Modules() {
  static THandleTable<TModuleRecord> table(THandleKind::Module);
  return table;
}
}  // namespace

HMODULE RegisterModule(const std::string& name) {
  if (name.empty()) return 0;
  return Modules().Add(std::make_shared<TModuleRecord>(TModuleRecord{name}));
}

std::shared_ptr<const TModuleRecord> ModuleOfHandle(HMODULE module) { return Modules().Get(module); }

bool FreeModuleHandle(HMODULE module) { return Modules().Remove(module); }
