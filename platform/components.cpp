#include "platform/components.h"

#include <algorithm>

#include "platform/sysutils.h"

TComponent::~TComponent() {
  destroying_ = true;
  // Tell every component linked by free notification, then cut the links so
  // none of them calls back into this dying object.
  std::vector<TComponent*> notifies;
  notifies.swap(freeNotifies_);
  for (TComponent* other : notifies) {
    other->RemoveNotifyLink(this);
    other->Notification(this, opRemove);
  }
  // Owned components go last created first, as the class library frees them.
  while (!components_.empty()) {
    std::unique_ptr<TComponent> child = std::move(components_.back());
    components_.pop_back();
    child->owner_ = nullptr;
    Notification(child.get(), opRemove);
    child.reset();
  }
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  for (size_t i = 0; i < owner_->components_.size(); ++i)
    if (owner_->components_[i].get() == this) return static_cast<int>(i);
  return -1;
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (const auto& c : components_)
    if (c->Name == name) return c.get();
  return nullptr;
}

void TComponent::InsertComponent(std::unique_ptr<TComponent> comp) {
  if (!comp) return;
  if (comp->owner_) throw EInvalidOperation("Component already has an owner");
  comp->owner_ = this;
  TComponent* raw = comp.get();
  components_.push_back(std::move(comp));
  Notification(raw, opInsert);
}

std::unique_ptr<TComponent> TComponent::RemoveComponent(TComponent* comp) {
  for (auto it = components_.begin(); it != components_.end(); ++it) {
    if (it->get() == comp) {
      std::unique_ptr<TComponent> out = std::move(*it);
      components_.erase(it);
      out->owner_ = nullptr;
      Notification(comp, opRemove);
      return out;
    }
  }
  return nullptr;
}

void TComponent::FreeNotification(TComponent* other) {
  if (!other || other == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) == freeNotifies_.end())
    freeNotifies_.push_back(other);
  if (std::find(other->freeNotifies_.begin(), other->freeNotifies_.end(), this) == other->freeNotifies_.end())
    other->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
  if (!other) return;
  RemoveNotifyLink(other);
  other->RemoveNotifyLink(this);
}

void TComponent::RemoveNotifyLink(TComponent* other) {
  freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), other), freeNotifies_.end());
}
