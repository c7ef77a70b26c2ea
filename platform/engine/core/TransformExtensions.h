#pragma once
// Mechanical operations on an object's children and placement.

#include <string>
#include <vector>

#include "platform/engine/core/Math.h"

namespace engine {

class Object;

std::vector<Object*> GetChildren(Object* o);
std::vector<Object*> FindChildren(Object* o, const std::string& containsName);
std::vector<Object*> GetActiveChildren(Object* o);
void SetActiveChild(Object* o, const std::string& childPath, bool active);
void SetActiveChildren(Object* o, bool active);
bool IsAllChildrenActive(Object* o, const std::vector<std::string>& childPaths);
bool IsAllChildrenDeactived(Object* o, const std::vector<std::string>& childPaths);
Object* GetFirstChild(Object* o);
Object* GetLastChild(Object* o, int offset = 0);
bool IsLastChild(Object* o);
// "Root/Parent/Name", or from below the first ancestor named `untilParent`.
std::string GetPath(Object* o, const std::string& untilParent = "");
// Moves the object while its direct children keep their canvas positions.
void SetPositionWithoutModifyingChildren(Object* o, Vec3 position);
std::vector<Vec3> ToPositionList(const std::vector<Object*>& list, Vec3 offset = {});
std::vector<Vec3> GetChildrenPosition(Object* o);
std::vector<Vec3> ToRotationArray(const std::vector<Object*>& list);
std::vector<std::string> ToNameArray(const std::vector<Object*>& list);
// Turns about z towards `point` (2D form), by factor `lerp` of the way.
void LookAtLerp(Object* o, Vec3 point, float lerp);

}  // namespace engine
