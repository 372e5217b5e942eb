#include "ui/win32/folder_chooser.hpp"

#include <shobjidl.h>

#include <algorithm>
#include <string_view>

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

// Whether the picker would make another name of the text typed into it: it
// reads '"' as the start or the end of a quoted name and drops what lies
// outside, so `ab"cd` would come back as the folder cd. Only one pair of
// quotes around the whole name, the picker's own way to write a name, keeps
// the name as typed.
bool picker_would_rename(std::wstring_view typed) {
  const std::size_t quotes = static_cast<std::size_t>(std::count(typed.begin(), typed.end(), L'"'));
  if (quotes == 0) return false;
  return !(quotes == 2 && typed.size() >= 2 && typed.front() == L'"' && typed.back() == L'"');
}

bool names_its_own_place(std::wstring_view typed) {
  const bool drive = typed.size() >= 2 && typed[1] == L':';
  const bool share = typed.size() >= 2 && (typed[0] == L'\\' || typed[0] == L'/') &&
                     (typed[1] == L'\\' || typed[1] == L'/');
  return drive || share;
}

bool is_existing_folder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(platform::widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Looks at the answer before the picker closes. Where the picker would return
// a different folder for the name as it was typed, that name is the answer,
// and the caller judges it as it judges any folder it cannot create, instead
// of a folder the user never named being made. And where only existing
// folders may be chosen, a missing one keeps the picker open.
class Answer : public IFileDialogEvents {
 public:
  explicit Answer(bool allow_new) : allow_new_(allow_new) {}

  std::optional<std::string> typed_path;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IFileDialogEvents)) {
      *out = static_cast<IFileDialogEvents*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // It lives on the stack of the call that shows the picker, which outlives it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog* dialog) override {
    typed_path = as_typed(dialog);
    std::optional<std::string> chosen = typed_path;
    if (!chosen) {
      Com<IShellItem> result;
      if (SUCCEEDED(dialog->GetResult(result.out())) && result) {
        chosen = file_system_path(result.get());
      }
    }
    if (allow_new_ || !chosen || is_existing_folder(*chosen)) return S_OK;
    typed_path.reset();
    // Wine's picker has told the person that the folder does not exist by now
    // but would hand it back all the same; S_FALSE keeps the picker open for
    // another choice. Windows's own picker never gets here with a missing one.
    return S_FALSE;
  }
  // The name as typed, in the folder the picker shows, when the picker would
  // make another name of it; nothing otherwise.
  static std::optional<std::string> as_typed(IFileDialog* dialog) {
    wchar_t* name = nullptr;
    if (FAILED(dialog->GetFileName(&name)) || name == nullptr) return std::nullopt;
    const std::wstring typed = name;
    ::CoTaskMemFree(name);
    if (!picker_would_rename(typed)) return std::nullopt;
    if (names_its_own_place(typed)) return platform::narrow(typed);
    Com<IShellItem> folder;
    if (FAILED(dialog->GetFolder(folder.out())) || !folder) return std::nullopt;
    auto path = file_system_path(folder.get());
    if (!path) return std::nullopt;
    if (!path->empty() && path->back() != '\\' && path->back() != '/') path->push_back('\\');
    return *path + platform::narrow(typed);
  }

  HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog*, IShellItem*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog*, IShellItem*,
                                             FDE_SHAREVIOLATION_RESPONSE*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*,
                                        FDE_OVERWRITE_RESPONSE*) override {
    return S_OK;
  }

 private:
  bool allow_new_;
};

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
  Answer typed(allow_new);
  DWORD cookie = 0;
  const bool advised = SUCCEEDED(dialog->Advise(&typed, &cookie));
  const HRESULT shown = dialog->Show(owner);
  if (advised) dialog->Unadvise(cookie);
  if (FAILED(shown)) return std::nullopt;
  if (typed.typed_path) return typed.typed_path;
  Com<IShellItem> chosen;
  if (FAILED(dialog->GetResult(chosen.out()))) return std::nullopt;
  return file_system_path(chosen.get());
}

}  // namespace ui::win32
