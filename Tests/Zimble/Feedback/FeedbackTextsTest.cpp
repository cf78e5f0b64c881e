/*
 * Checks what the feedback subsystem hands to the on-screen layer: floating texts, damage numbers,
 * sound captions and feed lines. Texts and numbers leave through two delegates, which a recorder
 * listens to, while captions and feed lines stay in lists that the tests read back from the
 * subsystem. Captions age on the real-time clock and are moved on with AdvanceRealTime; feed lines
 * carry world time, so that test steps the game instead.
 */
#include "Zimble/Feedback/FeedbackTestFixture.h"

namespace
{
// Copies the arguments of each broadcast, so a test can count calls and read them later. Bind
// captures this in both lambdas, so a recorder must neither move nor go out of scope while
// broadcasts can still come.
struct FTextRecorder
{
    struct FText3
    {
        FVector location;
        FString text;
        EFeedbackTextStyle style;
    };
    struct FNumber
    {
        FVector location;
        float amount;
        bool bBig;
        int32 mergeKey;
    };
    TArray<FText3> texts;
    TArray<FNumber> numbers;

    void Bind(UFeedbackSubsystem& Feedback)
    {
        Feedback.FloatingTextDelegate.AddLambda(
            [this](const FVector& L, const FText& T, EFeedbackTextStyle S) {
                texts.Add({L, T.ToString(), S});
            });
        Feedback.DamageNumberDelegate.AddLambda([this](const FVector& L, float A, bool B, int32 K) { numbers.Add({L, A, B, K}); });
    }
};
} // namespace

TEST_F(FeedbackSubsystem, FloatingTextsAndDamageNumbersReachTheLayerOnlyFromTheStandingTopFace)
{
    FTextRecorder Recorder;
    Recorder.Bind(*Feedback);
    ACubeWorld* Cube = AddCube();
    const FFacePoint Top(Cube->GetTopFace(), FVector2D(120.0, 40.0));
    // The expected place is the face point raised by 80 along world Z, the same 80 that is passed
    // as the height below.
    const FVector Above = Cube->FacePointToWorld(Top) + FVector(0.0, 0.0, 80.0);

    Feedback->ShowText(FVector(1.0, 2.0, 3.0), NSLOCTEXT("ZimbleTest", "Heal", "+5"), EFeedbackTextStyle::Heal);
    Feedback->ShowTextAtFacePoint(Top, 80.f, NSLOCTEXT("ZimbleTest", "Word", "Parfait !"), EFeedbackTextStyle::Word);
    Feedback->ShowDamageNumber(Top, 80.f, 42.f, true, 7);
    ASSERT_EQ(Recorder.texts.Num(), 2);
    EXPECT_EQ(Recorder.texts[0].style, EFeedbackTextStyle::Heal);
    EXPECT_TRUE(Recorder.texts[1].location.Equals(Above, 0.01));
    EXPECT_TRUE(Recorder.texts[1].text.Equals(TEXT("Parfait !")));
    ASSERT_EQ(Recorder.numbers.Num(), 1);
    EXPECT_TRUE(Recorder.numbers[0].location.Equals(Above, 0.01));
    EXPECT_FLOAT_EQ(Recorder.numbers[0].amount, 42.f);
    EXPECT_TRUE(Recorder.numbers[0].bBig);
    EXPECT_EQ(Recorder.numbers[0].mergeKey, 7);

    // A point on a side face is valid but not on top, so neither call may broadcast and the counts
    // stay at 2 and 1.
    const FFacePoint Side(ECubeSide::South, FVector2D(0.0, 0.0));
    Feedback->ShowTextAtFacePoint(Side, 0.f, NSLOCTEXT("ZimbleTest", "Word", "Parfait !"), EFeedbackTextStyle::Word);
    Feedback->ShowDamageNumber(Side, 0.f, 3.f, false, 0);
    // One frame into the crossing the cube is no longer standing, so even a point on its current
    // top face is dropped.
    ASSERT_TRUE(Cube->RequestEdgeCrossing(FVector2D(0.0, 1.0)));
    Engine().StepFrame();
    Feedback->ShowDamageNumber(FFacePoint(Cube->GetTopFace(), FVector2D()), 0.f, 3.f, false, 0);
    EXPECT_EQ(Recorder.texts.Num(), 2);
    EXPECT_EQ(Recorder.numbers.Num(), 1);

    Feedback->cubeWorld = nullptr;
    Feedback->ShowDamageNumber(Top, 0.f, 3.f, false, 0);
    EXPECT_EQ(Recorder.numbers.Num(), 1) << "no cube, no face point";
}

TEST_F(FeedbackSubsystem, CaptionsMergeNearbyRepeatsAndExpire)
{
    // The same cue 1 s later and 500 away refreshes the first caption, which takes over the newer
    // location.
    Feedback->RecordSoundCue(TEXT("Enemy.Telegraph"), FVector(0.0, 0.0, 0.0));
    AdvanceRealTime(1.0);
    Feedback->RecordSoundCue(TEXT("Enemy.Telegraph"), FVector(500.0, 0.0, 0.0));
    ASSERT_EQ(Feedback->GetCaptions().Num(), 1);
    EXPECT_DOUBLE_EQ(Feedback->GetCaptions()[0].location.X, 500.0);
    EXPECT_TRUE(Feedback->GetCaptions()[0].text.ToString().Equals(TEXT("Attaque")));
    EXPECT_EQ(Feedback->GetCaptions()[0].colour, FLinearColor(1.f, 0.4f, 0.4f, 1.f));

    // Distance counts from the refreshed location: 1200 - 500 = 700 is too far to merge, although
    // the cue is the same.
    Feedback->RecordSoundCue(TEXT("Enemy.Telegraph"), FVector(1200.0, 0.0, 0.0));
    EXPECT_EQ(Feedback->GetCaptions().Num(), 2) << "700 apart is another source";
    Feedback->RecordSoundCue(TEXT("Player.Dash"), FVector::ZeroVector);
    EXPECT_EQ(Feedback->GetCaptions().Num(), 2) << "only the ten captioned cues";

    // After 3.5 s both older captions have expired, so the chest caption stands alone.
    AdvanceRealTime(3.5);
    Feedback->RecordSoundCue(TEXT("Chest.Spawn"), FVector::ZeroVector);
    ASSERT_EQ(Feedback->GetCaptions().Num(), 1);
    EXPECT_TRUE(Feedback->GetCaptions()[0].text.ToString().Equals(TEXT("Coffre")));

    // With sound cues switched off nothing is recorded. This cue is a captioned one with no
    // earlier caption to merge into, so an unchanged count can only come from the setting.
    UJolletUserSettings::Get()->bSoundCues = false;
    Feedback->RecordSoundCue(TEXT("Enemy.BossSpawn"), FVector(9000.0, 0.0, 0.0));
    EXPECT_EQ(Feedback->GetCaptions().Num(), 1);
}

TEST_F(FeedbackSubsystem, AFullCaptionListDropsTheOldestByTime)
{
    // Six different cues at one spot show that only equal cues merge. The 0.1 s steps give each a
    // distinct time, and the whole run of 0.7 s is too short for expiry to remove one.
    const TCHAR* Cues[] = {TEXT("Enemy.BossSpawn"), TEXT("Enemy.Elite"),  TEXT("Enemy.Charge"),
                           TEXT("Enemy.Blast"),     TEXT("Enemy.Enrage"), TEXT("World.WallWarning")};
    for (const TCHAR* Cue : Cues)
    {
        Feedback->RecordSoundCue(Cue, FVector::ZeroVector);
        AdvanceRealTime(0.1);
    }
    // Refreshing the first caption makes the second one the oldest.
    Feedback->RecordSoundCue(TEXT("Enemy.BossSpawn"), FVector(10.0, 0.0, 0.0));
    AdvanceRealTime(0.1);
    Feedback->RecordSoundCue(TEXT("Bonus.Appear"), FVector::ZeroVector);

    ASSERT_EQ(Feedback->GetCaptions().Num(), UFeedbackSubsystem::MaxCaptions);
    bool bBoss = false;
    bool bElite = false;
    // Looks captions up by cue, so the test does not depend on their order in the list.
    for (const FSoundCaption& Caption : Feedback->GetCaptions())
    {
        bBoss |= Caption.cue == FName(TEXT("Enemy.BossSpawn"));
        bElite |= Caption.cue == FName(TEXT("Enemy.Elite"));
    }
    EXPECT_TRUE(bBoss) << "the refreshed caption stays";
    EXPECT_FALSE(bElite);
}

TEST_F(FeedbackSubsystem, ACaptionIsRecordedEvenWhenItsSoundIsRefused)
{
    // No library entry was added for this cue, so the play call returns null, yet the caption must
    // still appear.
    EXPECT_EQ(Feedback->PlaySoundAtLocation(TEXT("World.MerchantArrive"), FVector(50.0, 0.0, 0.0)), nullptr);
    ASSERT_EQ(Feedback->GetCaptions().Num(), 1);
    EXPECT_TRUE(Feedback->GetCaptions()[0].text.ToString().Equals(TEXT("Marchand")));
}

TEST_F(FeedbackSubsystem, TheFeedKeepsTheFiveLatestLinesWithTheirWorldTime)
{
    // Moves world time off zero first, so a line stamped with 0 would be noticed.
    Engine().StepGameTime(2.0);
    Feedback->PostFeed(FText::GetEmpty(), FLinearColor::Red);
    EXPECT_EQ(Feedback->GetFeed().Num(), 0);
    // Six lines go into a list of five: "0" falls out, leaving "1" at index 0 and "5" at index 4,
    // oldest first.
    for (int32 Line = 0; Line < 6; ++Line)
    {
        Feedback->PostFeed(FText::AsNumber(Line), FLinearColor(0.2f, 0.4f, 1.f, 1.f));
    }
    ASSERT_EQ(Feedback->GetFeed().Num(), UFeedbackSubsystem::MaxFeedEntries);
    EXPECT_TRUE(Feedback->GetFeed()[0].text.ToString().Equals(TEXT("1")));
    EXPECT_TRUE(Feedback->GetFeed()[4].text.ToString().Equals(TEXT("5")));
    EXPECT_DOUBLE_EQ(Feedback->GetFeed()[4].time, World->GetTimeSeconds());
    EXPECT_GE(Feedback->GetFeed()[4].time, 2.0);
    EXPECT_EQ(Feedback->GetFeed()[4].colour, FLinearColor(0.2f, 0.4f, 1.f, 1.f));
}
