// A backend that hands every call on to another one: test backends derive from it and
// override only what they watch or change.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"

// Each override passes its arguments on unchanged and returns what the inner backend returns, so a
// derived class can call the base version of a method to get the real behaviour around its own.
// The object keeps nothing but the inner pointer, so size, input and clock all live in the wrapped
// backend. Calls that the inner backend makes on itself do not come back through this wrapper: an
// overridden NowMs is not seen by the inner WaitInput.
class ForwardingBackend : public Backend {
 public:
  explicit ForwardingBackend(Backend* inner) : inner_(inner) {}
  void GetSize(int* cols, int* rows) override { inner_->GetSize(cols, rows); }
  bool Start() override { return inner_->Start(); }
  void Stop() override { inner_->Stop(); }
  bool Active() const override { return inner_->Active(); }
  void ShowCells(const uint8_t* buffer, int cols, int first, int count) override {
    inner_->ShowCells(buffer, cols, first, count);
  }
  void SetCursor(int x, int y) override { inner_->SetCursor(x, y); }
  void SetCursorShape(int kind) override { inner_->SetCursorShape(kind); }
  void Flush() override { inner_->Flush(); }
  bool WaitInput(int64_t deadline_ms) override { return inner_->WaitInput(deadline_ms); }
  int ReadByte() override { return inner_->ReadByte(); }
  int ReadKeyCode() override { return inner_->ReadKeyCode(); }
  bool DiscardInput() override { return inner_->DiscardInput(); }
  void Bell(int hz, int ms) override { inner_->Bell(hz, ms); }
  int64_t NowMs() override { return inner_->NowMs(); }
  int64_t LocalTimeMs() override { return inner_->LocalTimeMs(); }
  void SleepUntil(int64_t deadline_ms) override { inner_->SleepUntil(deadline_ms); }
  bool InputEnded() override { return inner_->InputEnded(); }
  bool TakeResizeFlag() override { return inner_->TakeResizeFlag(); }
  bool InputIsUtf8() override { return inner_->InputIsUtf8(); }
  int EraseChar() override { return inner_->EraseChar(); }
  void Suspend() override { inner_->Suspend(); }
  std::vector<std::pair<std::string, std::string>> KeyStrings() override {
    return inner_->KeyStrings();
  }

 protected:
  // Not owned: nothing here deletes it or checks it for null, so whoever builds the wrapper must
  // keep the inner backend alive for as long as calls arrive.
  Backend* inner_;
};
