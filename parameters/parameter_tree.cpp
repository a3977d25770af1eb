/*
 * Keeps the path of open folders for display. levels_ points to the unfiltered lists, which below
 * the top belong to the folder entries they were opened from, and visible_ holds a filtered copy
 * of each. Initialize must come first; then Select or ShowParameter changes selections, opens or
 * drops levels and calls Rebuild to renew the copies. Selections count in the visible copies, so
 * the matching unfiltered entry is looked up before a folder opens.
 */
#include "parameters/parameter_tree.h"

#include "parameters/access_filter.h"
#include "parameters/parameter.h"
#include "parameters/parameter_factory.h"
#include "platform/rtl/exception.h"

namespace dalu::parameters {
namespace {

// A value that nobody may write but that the controller keeps twice depends
// on whether the user program runs, so it is read again when a level reopens.
bool DependsOnProgramState(const TParameter& parameter) {
  return parameter.HasDeviceValue() && parameter.IsStoredTwice() &&
         (parameter.Flags() & kAnyWrite) == 0;
}

}  // namespace

TParameterTreeNodes* TParameterTreeNode::ChildNodes() {
  if (!parameter_.IsFolder()) return nullptr;
  if (children_ == nullptr) children_ = std::make_unique<TParameterTreeNodes>();
  return children_.get();
}

// The entry is in the list before its value is read, so a throwing read leaves it there;
// OpenFolder clears the list for that reason.
void TParameterTreeNodes::Add(TParameter& parameter) {
  nodes_.push_back(std::make_unique<TParameterTreeNode>(parameter, *this));
  parameter.FetchValue();
}

TParameterTreeNode* TParameterTreeNodes::Node(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return nodes_[static_cast<size_t>(index)].get();
}

TParameter* TParameterTreeNodes::GetParameter(int index) const {
  TParameterTreeNode* node = Node(index);
  return node == nullptr ? nullptr : &node->Parameter();
}

TParameterTreeNodes* TParameterTreeNodes::GetChildNodes(int index) {
  TParameterTreeNode* node = Node(index);
  return node == nullptr ? nullptr : node->ChildNodes();
}

void TParameterTree::Initialize(TParameterFactory& factory) {
  factory_ = &factory;
  root_ = std::make_unique<TParameterTreeNodes>();
  levels_ = {root_.get()};
  selected_.fill(-1);
  for (const int index : factory.TopLevel()) root_->Add(*factory.GetParameter(index));
  Rebuild();
}

void TParameterTree::SetAccessMasks(uint16_t readMask, uint16_t) { readMask_ = readMask; }

TParameterTreeNodes* TParameterTree::GetLevel(int level) const {
  if (level < 0 || level >= static_cast<int>(visible_.size())) return nullptr;
  return visible_[static_cast<size_t>(level)].get();
}

int TParameterTree::GetSelection(int level) const {
  if (level < 0 || level >= kMaxLevels) return -1;
  return selected_[static_cast<size_t>(level)];
}

void TParameterTree::SetSelection(int level, int index) {
  if (level >= 0 && level < kMaxLevels) selected_[static_cast<size_t>(level)] = index;
}

bool TParameterTree::Passes(TParameter& parameter) const {
  return PassesAccessFilter(parameter, readMask_);
}

// Replaces every visible list, so pointers from GetLevel do not outlive this call. The copies hold
// entries of their own without the loaded children, which stay with the entries in levels_.
void TParameterTree::Rebuild() {
  visible_.clear();
  for (TParameterTreeNodes* level : levels_) {
    auto visible = std::make_unique<TParameterTreeNodes>();
    for (int i = 0; i < level->Count(); ++i) {
      TParameter& parameter = *level->GetParameter(i);
      if (Passes(parameter)) visible->Add(parameter);
    }
    visible_.push_back(std::move(visible));
  }
}

// The entry of all levels that holds the parameter; the last entry when
// none does.
TParameterTreeNode* TParameterTree::EntryOf(int level, const TParameter* parameter) const {
  TParameterTreeNodes& nodes = *levels_[static_cast<size_t>(level)];
  for (int i = 0; i < nodes.Count(); ++i) {
    if (&nodes.Node(i)->Parameter() == parameter) return nodes.Node(i);
  }
  return nodes.Node(nodes.Count() - 1);
}

// Only the pointers go: the children stay with their folder entry, so reopening it needs no new
// load.
void TParameterTree::DropLevelsBeyond(int level) {
  if (LevelCount() > level + 1) levels_.resize(static_cast<size_t>(level + 1));
}

bool TParameterTree::OpenFolder(int level, TParameterTreeNode& entry, bool refreshLoaded,
                                bool catchFailure) {
  TParameterTreeNodes& children = *entry.ChildNodes();
  if (refreshLoaded) {
    for (int i = 0; i < children.Count(); ++i) {
      TParameter& child = *children.GetParameter(i);
      if (DependsOnProgramState(child)) child.Refresh();
    }
  }
  if (children.Count() == 0) {
    const int folderIndex = factory_->IndexOfParameter(&entry.Parameter());
    try {
      for (const int index : factory_->ChildrenOf(folderIndex))
        children.Add(*factory_->GetParameter(index));
    } catch (...) {
      // A half-filled list would count as loaded on the next attempt; once emptied, it is loaded
      // again.
      children.Clear();
      if (!catchFailure) throw;
      return false;
    }
  }
  // Deeper levels are cut first so that the children land at index level + 1: with four levels
  // open, a folder chosen on level 1 leaves two, and its children become level 2.
  DropLevelsBeyond(level);
  levels_.push_back(&children);
  SetSelection(level + 1, -1);
  return true;
}

void TParameterTree::Select(int level, int index) {
  if (level < 0 || level >= LevelCount()) return;
  SetSelection(level, index);
  const TParameterTreeNodes* visible = GetLevel(level);
  // The index counts visible entries only. If the second of three is hidden, index 1 means the
  // third, which EntryOf then finds by its parameter in the unfiltered level.
  TParameterTreeNode* entry =
      EntryOf(level, visible == nullptr ? nullptr : visible->GetParameter(index));
  bool failed = false;
  // The deepest level has no room for the children of a folder.
  if (entry != nullptr && entry->Parameter().IsFolder() && level + 1 < kMaxLevels) {
    failed = !OpenFolder(level, *entry, true, true);
    if (failed) {
      DropLevelsBeyond(level);
      SetSelection(level, -1);
    }
  } else {
    DropLevelsBeyond(level);
  }
  Rebuild();
  // Raised only after the levels are cut and rebuilt, so the visible lists match the open levels
  // when the caller catches it.
  if (failed) throw rtl::Exception("Device timeout during read!");
}

void TParameterTree::SelectParameterAtLevel(TParameter& parameter, int level) {
  if (level < 0 || level >= LevelCount()) return;
  const TParameterTreeNodes* visible = GetLevel(level);
  int index = visible == nullptr ? -1 : visible->Count() - 1;
  for (int i = 0; visible != nullptr && i < visible->Count(); ++i) {
    if (visible->GetParameter(i) == &parameter) {
      index = i;
      break;
    }
  }
  SetSelection(level, index);
  TParameterTreeNode* entry = EntryOf(level, &parameter);
  if (entry != nullptr && entry->Parameter().IsFolder() && level + 1 < kMaxLevels)
    OpenFolder(level, *entry, false, false);
  else
    DropLevelsBeyond(level);
  Rebuild();
}

// Climbs by parent index until there is no parent, then selects from the top down, because each
// step opens the level that the next one needs. Parameter 7 in folder 3 of top-level folder 0
// gives the path 0, 3, 7 on levels 0, 1, 2.
void TParameterTree::ShowParameter(TParameter& parameter) {
  std::vector<TParameter*> path;
  for (TParameter* p = &parameter; p != nullptr; p = factory_->GetParameter(p->ParentIndex()))
    path.insert(path.begin(), p);
  for (size_t depth = 0; depth < path.size(); ++depth)
    SelectParameterAtLevel(*path[depth], static_cast<int>(depth));
}

std::string TParameterTree::PathText() const {
  std::string path;
  for (int level = 0; level < LevelCount() && level < kMaxLevels; ++level) {
    const TParameterTreeNodes* visible = GetLevel(level);
    const TParameter* parameter =
        visible == nullptr ? nullptr : visible->GetParameter(GetSelection(level));
    // A level without a selection adds nothing, such as the one just opened below a chosen folder.
    if (GetSelection(level) >= 0 && parameter != nullptr) path += "\\" + parameter->Name();
  }
  return path;
}

}  // namespace dalu::parameters
