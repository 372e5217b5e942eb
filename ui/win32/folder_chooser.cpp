#include "ui/win32/folder_chooser.hpp"

#include <shobjidl.h>

#include "platform/wide_text.hpp"

namespace ui::win32 {
namespace {

// Releases a COM interface when it goes.
template <class Interface>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  ~Com() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  Interface** out() { return &pointer_; }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  Interface* pointer_ = nullptr;
};

std::optional<std::string> file_system_path(IShellItem* item) {
  wchar_t* path = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || path == nullptr) {
    return std::nullopt;
  }
  std::string text = platform::narrow(path);
  ::CoTaskMemFree(path);
  return text;
}

}  // namespace

std::optional<std::string> choose_folder(HWND owner, const std::string& folder,
                                         const std::string& prompt, bool allow_new) {
  Com<IFileOpenDialog> dialog;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.out())))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  options |= FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
  if (allow_new) {
    options &= ~(FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST);
  } else {
    options |= FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST;
  }
  dialog->SetOptions(options);
  dialog->SetTitle(platform::widen(prompt).c_str());
  {
    Com<IShellItem> start;
    if (SUCCEEDED(::SHCreateItemFromParsingName(platform::widen(folder).c_str(), nullptr,
                                                IID_IShellItem,
                                                reinterpret_cast<void**>(start.out())))) {
      // SetFolder rather than SetDefaultFolder: the picker must open here even
      // when it remembers another folder from an earlier run.
      dialog->SetFolder(start.get());
    }
  }
  if (FAILED(dialog->Show(owner))) return std::nullopt;
  Com<IShellItem> chosen;
  if (FAILED(dialog->GetResult(chosen.out()))) return std::nullopt;
  return file_system_path(chosen.get());
}

}  // namespace ui::win32
