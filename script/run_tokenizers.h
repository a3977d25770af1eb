#pragma once

#include <cstdint>

#include "script/collections.h"
#include "script/tokenizer.h"

namespace dalu::script {

// Delivers one object once (a name that stands for an executable object).
class TSLObjectTokenizer : public TSLTokenizer {
public:
  static constexpr const char* kClassName = "TSLObjectTokenizer";
  const char* ClassName() const override { return kClassName; }
  void InitWithObject(TSLObject* object);
  Ref<TSLObject> NextObject() override;
  bool HasMoreObjects() const override { return pending_; }

private:
  Ref<TSLObject> object_;
  bool pending_ = false;
};

// Runs the elements of an array for a number of passes (-1: without end).
class TSLArrayTokenizer : public TSLTokenizer {
public:
  static constexpr const char* kClassName = "TSLArrayTokenizer";
  static constexpr std::int32_t kEndless = -1;
  TSLArrayTokenizer() { AddKind(kStayingKind); }
  const char* ClassName() const override { return kClassName; }
  bool HasMoreObjects() const final { return true; }
  void InitWithArray(TSLArray* array, bool loop);
  void SetPasses(std::int32_t passes) { passes_ = passes; }
  Ref<TSLObject> NextObject() override;
  bool IsLoop() const override { return loop_; }

private:
  Ref<TSLArray> array_;
  std::int32_t index_ = 0;
  std::int32_t passes_ = 1;
  bool loop_ = false;
};

// The passes of for and forall: before each pass a control value, then the
// body's elements.
class TSLPassTokenizer : public TSLTokenizer {
public:
  TSLPassTokenizer() { AddKind(kStayingKind); }
  Ref<TSLObject> NextObject() override;
  bool HasMoreObjects() const final { return true; }
  bool IsLoop() const override { return true; }

protected:
  void InitWithBody(TSLArray* body);
  virtual bool Finished() const = 0;
  virtual Ref<TSLObject> ControlValue() const = 0;
  virtual void NextPass() = 0;

private:
  // NextObject at the start or the last element of a pass.
  Ref<TSLObject> NextAtPassEdge();
  Ref<TSLObject> DeliverControlValue();

  Ref<TSLArray> body_;
  std::int32_t index_ = 0;
  bool delivered_ = false;
};

// for: counts from initial by increment while not beyond limit; an increment
// of 0 never finishes. The integer count cannot wrap: a loop up to the
// largest longint ends.
class TSLForTokenizer : public TSLPassTokenizer {
public:
  static constexpr const char* kClassName = "TSLForTokenizer";
  const char* ClassName() const override { return kClassName; }
  void InitWithLongints(std::int32_t initial, std::int32_t increment, std::int32_t limit, TSLArray* body);
  void InitWithDoubles(double initial, double increment, double limit, TSLArray* body);

protected:
  bool Finished() const override;
  Ref<TSLObject> ControlValue() const override;
  void NextPass() override;

private:
  bool floating_ = false;
  std::int64_t current_ = 0, increment_ = 0, limit_ = 0;
  double currentDouble_ = 0, incrementDouble_ = 0, limitDouble_ = 0;
};

// forall: one pass per element of a collection (its name for a dictionary or
// a record); ends when the element index reaches the collection's current
// count, also when the collection shrinks under it.
class TSLForallTokenizer : public TSLPassTokenizer {
public:
  static constexpr const char* kClassName = "TSLForallTokenizer";
  const char* ClassName() const override { return kClassName; }
  void InitWithCollection(TSLCollection* collection, TSLArray* body);

protected:
  bool Finished() const override;
  Ref<TSLObject> ControlValue() const override;
  void NextPass() override { ++elementIndex_; }

private:
  Ref<TSLCollection> collection_;
  std::int32_t elementIndex_ = 0;
};

}  // namespace dalu::script
