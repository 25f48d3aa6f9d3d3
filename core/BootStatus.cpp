/*
 * Logs a heartbeat with the frame number and running time at a fixed real-time interval.
 */
#include "core/BootStatus.h"

#include "core/Log.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/Time.h"
#include "engine/system/Log.h"

ENGINE_COMPONENT(BootStatus)

void BootStatus::Deserialize(engine::content::Fields& fields) {
    fields.Get("reportEverySeconds", reportEverySeconds);
    // A zero or negative interval from the content, say 0 or -5, becomes 1 s, so report() gets a
    // positive wait between two lines.
    if (reportEverySeconds <= 0) reportEverySeconds = 1.f;
}

void BootStatus::Start() {
    engine::log::Info("BootStatus: the frame loop runs");
    StartRoutine("report", report());
}

engine::Routine BootStatus::report() {
    while (true) {
        co_await engine::WaitRealSeconds{reportEverySeconds};
        engine::log::Info(Log::FormatArgs("BootStatus: frame {0}, {1} s", engine::Time::FrameCount(),
                                          static_cast<int>(engine::Time::RealTime())));
    }
}
