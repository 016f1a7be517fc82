/*
 * Raises a list whose listeners edit it while it is being raised, and checks who hears each raise.
 */
#include "platform/listener_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tempolane::ListenerList;

TEST(ListenerListTest, RemovesByIdAndChangesDuringARaiseCountFromTheNextOne) {
    ListenerList<int> list;
    std::vector<std::string> heard;
    ListenerList<int>::Id late = 0;
    auto first = list.Add([&](int v) { heard.push_back("first " + std::to_string(v)); });
    ListenerList<int>::Id self = 0;
    // The id exists once Add returns, so the lambda captures self by reference and reads it when
    // invoked.
    self = list.Add([&](int v) {
        heard.push_back("once " + std::to_string(v));
        list.Remove(self);
        late = list.Add([&](int w) { heard.push_back("late " + std::to_string(w)); });
    });
    list.Add([&](int v) { heard.push_back("last " + std::to_string(v)); });

    list.Invoke(1);
    // late was added during this raise and first hears the next one.
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "once 1", "last 1"}));

    heard.clear();
    list.Remove(first);
    list.Remove(first);  // a second removal of the same id is harmless
    list.Invoke(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"last 2", "late 2"}));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_NE(late, 0u);
}
