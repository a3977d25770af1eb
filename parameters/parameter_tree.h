#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dalu::parameters {

class TParameter;
class TParameterFactory;
class TParameterTreeNodes;

// One entry of a tree level: a parameter and, for a folder, the level of
// its children once it has been opened.
class TParameterTreeNode {
public:
  TParameterTreeNode(TParameter& parameter, TParameterTreeNodes& owner)
      : parameter_(parameter), owner_(owner) {}

  TParameter& Parameter() const { return parameter_; }
  TParameterTreeNodes& Owner() const { return owner_; }
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool expanded) { expanded_ = expanded; }
  // Nil for an entry that is not a folder; created empty on first use.
  TParameterTreeNodes* ChildNodes();

private:
  TParameter& parameter_;
  TParameterTreeNodes& owner_;
  bool expanded_ = false;
  std::unique_ptr<TParameterTreeNodes> children_;
};

// One level of the tree.
class TParameterTreeNodes {
public:
  // Appends an entry and reads its value once through the getter of its
  // node type, so that online values are fetched when a level opens.
  void Add(TParameter& parameter);
  void Clear() { nodes_.clear(); }
  int Count() const { return static_cast<int>(nodes_.size()); }
  // Nil outside 0..Count()-1.
  TParameter* GetParameter(int index) const;
  TParameterTreeNodes* GetChildNodes(int index);
  TParameterTreeNode* Node(int index) const;

private:
  std::vector<std::unique_ptr<TParameterTreeNode>> nodes_;
};

// The levels of the parameter inspector: level 0 holds the top level, level
// n + 1 the children of the folder chosen on level n; each level also has a
// visible copy with what the access filter lets through.
class TParameterTree {
public:
  static constexpr int kMaxLevels = 33;

  void Initialize(TParameterFactory& factory);
  // The masks of the level for the next rebuild; the filter uses the read
  // mask.
  void SetAccessMasks(uint16_t readMask, uint16_t writeMask);

  int LevelCount() const { return static_cast<int>(levels_.size()); }
  // The visible level; nil outside 0..LevelCount()-1.
  TParameterTreeNodes* GetLevel(int level) const;
  // -1 outside 0..32 or when nothing is chosen.
  int GetSelection(int level) const;

  // Chooses entry `index` of visible level `level`; a folder opens its
  // children as the next level. A failed read of the children raises
  // "Device timeout during read!".
  void Select(int level, int index);
  // Opens the path down to the parameter.
  void ShowParameter(TParameter& parameter);
  void SelectParameterAtLevel(TParameter& parameter, int level);
  std::string PathText() const;
  void Rebuild();

private:
  bool Passes(TParameter& parameter) const;
  TParameterTreeNode* EntryOf(int level, const TParameter* parameter) const;
  // Opens a folder entry below `level`; answers false when reading its
  // children failed (catchFailure) or raises.
  bool OpenFolder(int level, TParameterTreeNode& entry, bool refreshLoaded, bool catchFailure);
  void DropLevelsBeyond(int level);
  void SetSelection(int level, int index);

  TParameterFactory* factory_ = nullptr;
  std::unique_ptr<TParameterTreeNodes> root_;
  std::vector<TParameterTreeNodes*> levels_;
  std::vector<std::unique_ptr<TParameterTreeNodes>> visible_;
  std::array<int, kMaxLevels> selected_{};
  uint16_t readMask_ = 0;
};

}  // namespace dalu::parameters
