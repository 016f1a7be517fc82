#pragma once
// The reward screen: an instant pack (coins or notes, credited as it pops up)
// or a box that opens on a tap (or by itself), lays one card per rolled reward
// out in rows of three and credits them once they are in place. A second tap
// closes it; after a box it points the player to a car that can be unlocked.
// A reward asked for while another is still open waits for it.

#include <deque>
#include <functional>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "meta/reward/reward_data.h"
#include "ui/framework/view_base.h"

namespace engine {
class AudioSource;
class Image;
class Text;
}  // namespace engine

namespace tempolane {

// One reward card: a car's icon, name and grade, or the coin or note symbol, and the amount.
class RewardItem : public engine::ComponentOf<RewardItem> {
  public:
    std::vector<engine::Ref<engine::GameObject>> ranks;  // "S", "A", "B", "C"
    engine::Ref<engine::GameObject> coinNode;
    engine::Ref<engine::GameObject> noteNode;
    engine::Ref<engine::Image> carIcon;
    engine::Ref<engine::Text> nameText;
    engine::Ref<engine::Text> countText;

    void Init(const RewardItemData& data);
    void Describe(engine::FieldVisitor& v) override;
};

class RewardView : public ViewOf<RewardView> {
  public:
    static constexpr const char* ViewName() { return "RewardView"; }
    static constexpr float kCardSpacingX = 210.0f;
    static constexpr float kCardSpacingY = 240.0f;
    static constexpr float kBoxOpenY = -300.0f;
    // Screen types: 0 coin pack, 1 note pack, 2 and up one box look each.
    static constexpr int kFirstBoxType = 2;

    engine::Ref<engine::GameObject> touchNode;
    engine::Ref<engine::GameObject> coinNode;
    engine::Ref<engine::GameObject> noteNode;
    engine::Ref<engine::GameObject> boxNode;
    std::vector<engine::Ref<engine::GameObject>> boxNodes;
    engine::Ref<RewardItem> rewardItem;
    engine::Ref<engine::GameObject> rewardParent;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::GameObject> firstNode;
    std::vector<RewardItemData> rewardItemDatas;
    std::vector<RewardItemData> gotItemDatas;
    bool isBox = false;
    bool isShowAll = false;
    std::vector<engine::Ref<RewardItem>> rewardItems;
    std::function<void()> callback;
    bool closeAnime = true;

    // Where card `index` of `count` sits: rows of three, the last row centred.
    static engine::Vec2 CardPosition(int index, int count);

    void Show(bool isAnime) override;
    // Rolls `rewards` and starts showing them; `granted` runs once they are credited.
    // While another reward is open, this one waits for it to close.
    void ShowReward(int type, std::vector<RewardData> rewards, std::function<void()> callback,
                    bool autoOpen, bool isAnime, std::function<void()> granted = nullptr);
    void OnTouch();
    // Esc or B goes on as a tap does, once the screen takes taps; it never leaves a reward unseen.
    bool HandleBack() override;
    // A reward is on screen, not yet closed (or one is waiting).
    bool busy() const { return open_ || !queued_.empty(); }

    void DescribeView(engine::FieldVisitor& v) override;

  protected:
    void Awake() override;

  private:
    struct Request {
        int type = 0;
        std::vector<RewardData> rewards;
        std::function<void()> callback;
        bool autoOpen = false;
        bool isAnime = true;
        std::function<void()> granted;
    };

    void Begin(Request request);
    void Reveal();
    void RevealInstant(const RewardItemData& reward);
    RewardItem* AddCard(const RewardItemData& reward);
    void OpenBox();
    void LayOut();
    void GrantAll();
    void Close();
    void PointToUnlockableCar();
    void SetBoxLooksOpen(bool open);

    bool open_ = false;
    std::deque<Request> queued_;
    std::function<void()> granted_;
    // Cards of an instant reward, laid out the moment they are shown.
    std::vector<engine::Ref<RewardItem>> instantCards_;
};

}  // namespace tempolane
