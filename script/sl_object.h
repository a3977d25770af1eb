#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "script/object_memory.h"

namespace dalu::script {

class TSLCoder;
class TSLInterpreter;
template <class T>
class Ref;

// The root of every script value and of the machinery the interpreter keeps
// on its stacks. Objects are reference counted: a new object belongs to its
// creator with a count of 1; `Release` destroys it when the count reaches 0.
//
// Inside the library every holder keeps its own count (through `Ref`), so an
// object is never freed while a stack, a collection, a running interpreter or
// a C++ caller still uses it, whenever the autorelease pool is drained.
class TSLObject {
public:
  TSLObject() = default;
  virtual ~TSLObject() = default;
  TSLObject(const TSLObject&) = delete;
  TSLObject& operator=(const TSLObject&) = delete;

  virtual const char* ClassName() const { return "TSLObject"; }

  static void* operator new(std::size_t size) { return ObjectMemory::Allocate(size); }
  static void operator delete(void* memory, std::size_t size) noexcept { ObjectMemory::Free(memory, size); }

  // The kinds of object that the interpreter's hot paths test for without a
  // dynamic cast: one bit per class that declares kKind (and names itself as
  // KindClass), set by its constructor, so subclasses carry the bits of
  // their bases.
  enum Kind : std::uint16_t {
    kNumberKind = 1 << 0, kLongintKind = 1 << 1, kDoubleKind = 1 << 2, kStringKind = 1 << 3,
    kNameKind = 1 << 4, kCollectionKind = 1 << 5, kArrayKind = 1 << 6, kDictionaryKind = 1 << 7,
    kTokenizerKind = 1 << 8, kProcedureKind = 1 << 9, kMarkKind = 1 << 10,
    // Classes that fix an answer with a final override, so that the
    // interpreter need not ask: NestingDelta 0, and of tokenizers
    // HasMoreObjects true.
    kFlatKind = 1 << 11, kStayingKind = 1 << 12,
  };
  bool IsKind(std::uint16_t kind) const { return (kinds_ & kind) != 0; }

  void Retain() { ++refCount_; }
  void Release() {
    if (--refCount_ == 0) Destroy();
  }
  // One `Release` at the pool's next drain.
  void Autorelease();
  std::int32_t RefCount() const { return refCount_; }

  bool IsExecutable() const { return executable_; }
  void SetExecutable(bool executable) { executable_ = executable; }

  // The execute action: what the interpreter calls when it runs this object.
  // An object without one is left on the operand stack like a literal.
  virtual bool HasExecuteAction() const { return false; }
  virtual void OnExecute(TSLInterpreter& interpreter);

  virtual void EncodeWithCoder(TSLCoder& coder) const;
  // A new autoreleased copy; every copy starts literal.
  TSLObject* CopyObject() const;
  // The same copy, owned by the returned reference alone.
  virtual Ref<TSLObject> NewCopy() const;
  virtual bool IsEqual(const TSLObject& other) const;
  // How much the object changes the bracket depth when the interpreter takes it.
  virtual std::int16_t NestingDelta() const { return 0; }
  // NestingDelta, without the call for the flat kinds.
  std::int16_t DepthChange() const { return IsKind(kFlatKind) ? 0 : NestingDelta(); }

protected:
  void AddKind(std::uint16_t kind) { kinds_ |= kind; }

private:
  void Destroy();

  std::int32_t refCount_ = 1;
  std::uint16_t kinds_ = 0;
  bool executable_ = false;
};

// A counted reference: holds one count of its object for as long as it lives.
template <class T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // Takes one more count of the object.
  explicit Ref(T* object) : object_(object) {
    if (object_) object_->Retain();
  }
  Ref(const Ref& other) : Ref(other.object_) {}
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}
  template <class U>
  Ref(Ref<U>&& other) noexcept : object_(other.Detach()) {}
  ~Ref() { Reset(); }
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  // Adopts the count that the caller holds (a freshly created object).
  static Ref Adopt(T* object) {
    Ref ref;
    ref.object_ = object;
    return ref;
  }
  // Hands the count to the caller.
  T* Detach() { return std::exchange(object_, nullptr); }
  void Reset() {
    if (T* object = std::exchange(object_, nullptr)) object->Release();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

private:
  T* object_ = nullptr;
};

// The elements of an array, each holding its count.
using ObjectList = std::vector<Ref<TSLObject>, ObjectAllocator<Ref<TSLObject>>>;

// A new object owned by the returned reference alone (count 1).
template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
  return Ref<T>::Adopt(new T(std::forward<Args>(args)...));
}

// A new object whose single count is pending in the autorelease pool.
template <class T, class... Args>
T* MakeAutoreleased(Args&&... args) {
  T* object = new T(std::forward<Args>(args)...);
  object->Autorelease();
  return object;
}

template <class T>
concept HasOwnKind = requires { typename T::KindClass; } && std::is_same_v<typename T::KindClass, T>;

// The subclass check of the class library's "is".
template <class T>
T* As(TSLObject* object) {
  if constexpr (HasOwnKind<T>)
    return object && object->IsKind(T::kKind) ? static_cast<T*>(object) : nullptr;
  else
    return dynamic_cast<T*>(object);
}
template <class T>
const T* As(const TSLObject* object) {
  return As<T>(const_cast<TSLObject*>(object));
}

// Pending releases: every `Autorelease` enters the object once; `Drain`
// releases each entry once, oldest first, until the list is empty (releases
// that destructors autorelease on the way are drained as well).
class TSLAutoreleasePool {
public:
  static TSLAutoreleasePool& Current();

  void AddObject(TSLObject* object) { pending_.push_back(object); }
  // Does nothing while a hold is in force: a host procedure that waits
  // pumps the message loop, and the timer that drains must not pull objects
  // from under the script (or the C++ caller) that is still working on them.
  void Drain();
  std::size_t PendingCount() const { return pending_.size(); }

  // Postpones every drain for its lifetime (the interpreter holds one while
  // it runs).
  class Hold {
  public:
    Hold() { ++Current().holds_; }
    ~Hold() { --Current().holds_; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
  };

private:
  TSLAutoreleasePool() { pending_.reserve(4096); }
  std::vector<TSLObject*> pending_;
  int holds_ = 0;
};

// Bounds the recursion of copy, compare and encode, so that a collection
// that contains itself raises an error instead of exhausting the stack.
class NestingGuard {
public:
  static constexpr int kMaxDepth = 256;
  explicit NestingGuard(const TSLObject& collection);
  ~NestingGuard() { --depth_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

private:
  static inline int depth_ = 0;
};

// Creates the autorelease pool and the nil object; runs once at program
// start (later calls do nothing).
void InitScriptRuntime();

// The sink of an archive writer.
class TSLCoder {
public:
  virtual ~TSLCoder() = default;
  virtual void EncodeLongint(std::int32_t value) = 0;
  virtual void EncodeDouble(double value) = 0;
  virtual void EncodeString(const std::string& text) = 0;
  virtual void EncodeName(const std::string& text, bool executable) = 0;
  virtual void EncodeNil() = 0;
  virtual void BeginArray() = 0;
  virtual void EndArray() = 0;
  virtual void BeginProcedure() = 0;
  virtual void EndProcedure() = 0;
  virtual void BeginDictionary() = 0;
  virtual void EndDictionary() = 0;
  virtual void BeginRecordFactory() = 0;
  virtual void EndRecordFactory() = 0;
};

// Writes an element that may be an empty reference.
void EncodeElement(const TSLObject* element, TSLCoder& coder);

}  // namespace dalu::script
