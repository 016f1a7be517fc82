/*
 * Turns the key-value list into Data, wraps it with name and level in Result, and returns Result
 * as text.
 */
#include "platform/report_data_creator.h"

#include "platform/analytics_message.h"

namespace tempolane {

std::string ReportDataCreator::Create(const std::string& eventName,
                                      const std::vector<SdkValue>& values, EventLevel level) {
    Data = EventData(values);
    Result = AnalyticsMessage(eventName, Data, level);
    return MessageText(Result);
}

}  // namespace tempolane
