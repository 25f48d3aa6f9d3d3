/*
 * Loads a battle map's type and camera values from content fields into the component. Deserialize
 * takes three single values, then five team pairs through ReadPair, which fills both teams'
 * entries or neither. Awake publishes the object through the static Instance.
 */
#include "battle/hexmap/BattlefieldSettings.h"

#include <string>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"

ENGINE_COMPONENT(BattlefieldSettings)

engine::Ptr<BattlefieldSettings> BattlefieldSettings::Instance;

namespace {
// A pair of positions, written as six numbers: team 0's x, y, z, then team 1's.
void ReadPair(engine::content::Fields& fields, const std::string& key, std::array<glm::vec3, 2>& out) {
    std::vector<float> v;
    if (!fields.Get(key, v)) return;
    // Both entries are written only for exactly six numbers; a list of three is reported and
    // leaves both teams' values as they were.
    if (v.size() != 6) {
        fields.Error(key, "expected six numbers: x, y, z of team 1, then of team 2");
        return;
    }
    out[0] = {v[0], v[1], v[2]};
    out[1] = {v[3], v[4], v[5]};
}
}  // namespace

void BattlefieldSettings::Deserialize(engine::content::Fields& fields) {
    fields.Get("battlefieldType", battlefieldType);
    fields.Get("cameraMaxDist", cameraMaxDist);
    fields.Get("cameraStartTilt", cameraStartTilt);
    ReadPair(fields, "CameraLookAt", CameraLookAt);
    ReadPair(fields, "CameraMinDistMinBounds", CameraMinDistMinBounds);
    ReadPair(fields, "CameraMinDistMaxBounds", CameraMinDistMaxBounds);
    ReadPair(fields, "CameraMaxDistMinBounds", CameraMaxDistMinBounds);
    ReadPair(fields, "CameraMaxDistMaxBounds", CameraMaxDistMaxBounds);
}
