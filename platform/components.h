// The class library's component: an object with an owner that destroys it,
// a name, and free notification so that components holding a reference to
// one another learn when the other goes away.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/tobject.h"

enum TOperation { opInsert, opRemove };

class TComponent : public TObject {
 public:
  TComponent() = default;
  ~TComponent() override;

  // Creates a component owned by `owner`; the owner destroys it (last
  // created first) when it is destroyed itself. With no owner the caller gets
  // nothing to hold, so use std::make_unique for unowned components.
  template <class T, class... Args>
  static T* CreateOwned(TComponent& owner, Args&&... args) {
    auto comp = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = comp.get();
    owner.InsertComponent(std::move(comp));
    return raw;
  }

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)).get(); }
  int ComponentIndex() const;
  TComponent* FindComponent(const std::string& name) const;

  std::string Name;
  // A free number for the component's user, as in the class library.
  intptr_t Tag = 0;

  // Takes ownership of `comp` (which must not have an owner); the owner's
  // Notification receives opInsert.
  void InsertComponent(std::unique_ptr<TComponent> comp);
  // Gives up ownership of `comp` (one of ours) without destroying it; the
  // owner's Notification receives opRemove.
  std::unique_ptr<TComponent> RemoveComponent(TComponent* comp);

  // Asks to be told (Notification with opRemove) when `other` is destroyed.
  // The link is mutual: `other` is told as well when this one goes first.
  void FreeNotification(TComponent* other);
  void RemoveFreeNotification(TComponent* other);

  bool Destroying() const { return destroying_; }

 protected:
  // Called on the owner for components inserted into or removed from it, and
  // on every component registered with FreeNotification when one is destroyed.
  // A component that is being destroyed itself is past its own overrides and
  // receives no notifications.
  virtual void Notification(TComponent* component, TOperation operation) {}

 private:
  void RemoveNotifyLink(TComponent* other);

  TComponent* owner_ = nullptr;
  std::vector<std::unique_ptr<TComponent>> components_;
  std::vector<TComponent*> freeNotifies_;
  bool destroying_ = false;
};
