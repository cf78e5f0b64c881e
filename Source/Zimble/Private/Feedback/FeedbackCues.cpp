/*
 * Gathers the cue names declared in the header into three fixed lists, one each for effects,
 * sounds and music. Each getter builds its list on the first call and hands out the same array
 * from then on, so callers share it and cannot change it. The lists are kept by hand next to the
 * declarations: a new name compiles and plays without being listed, but code that walks a list
 * will not meet it. The getters need no set-up and no order among themselves.
 */
#include "Feedback/FeedbackCues.h"

namespace ZimbleCues
{
// Holds the constants ending in Fx. They stay apart from the sounds because some texts occur in
// both lists, and a merged list could no longer tell which library a name belongs to.
const TArray<FName>& GetEffectCues()
{
    // Built at the first call rather than at program load, because the list copies names that are
    // themselves constructed at load. A later call only returns the reference.
    static const TArray<FName> Cues = {
        PlayerDashTrailFx,         PlayerSkidDustFx,   ChestAuraFx,        ChestOpenBurstFx,     EnemyProjectileTrailFx, EnemyBlastFx,
        PlayerPerfectDashWaveFx,   PlayerLeapImpactFx, PlayerRibbonWaveFx, PlayerResumeBreathFx, PlayerGoldenSpecialFx,  PlayerShakeBoxFx,
        PlayerShakeBoxDistortionFx};
    // The array lives until the program ends, so a caller may keep the reference instead of
    // copying the names.
    return Cues;
}

// Has one entry for each sound constant of the header, in the same order, which makes a gap easy
// to spot when the two are read side by side. Nothing enforces the match, so a sound added to or
// removed from the header needs the same edit here.
const TArray<FName>& GetSoundCues()
{
    // The entries are the constants and not repeated texts, so a misspelt or deleted cue stops the
    // build, while changing a cue's text in the header reaches this list by itself.
    static const TArray<FName> Cues = {PlayerDash,
                                       PlayerSpecial,
                                       PlayerHurt,
                                       PlayerZap,
                                       PlayerThunder,
                                       PlayerPieSplat,
                                       PlayerFreeze,
                                       PlayerLaser,
                                       PlayerLastStand,
                                       PlayerPerfectDash,
                                       PlayerLeapImpact,
                                       PlayerRibbonWind,
                                       PlayerResumeBreath,
                                       PlayerGoldenReady,
                                       PlayerUltimateReady,
                                       PlayerShakeBox,
                                       PlayerDeath,
                                       PlayerRevive,
                                       PlayerSlap,
                                       ChestSpawn,
                                       ChestAuraLoop,
                                       ChestOpen,
                                       ChestRollTick,
                                       PickupCandy,
                                       PickupCoin,
                                       PickupCakeSlice,
                                       EnemyPop,
                                       EnemyShielded,
                                       EnemyBossSpawn,
                                       EnemyElite,
                                       EnemyTelegraph,
                                       EnemyCharge,
                                       EnemyBlast,
                                       EnemyEnrage,
                                       EnemyBossDown,
                                       EnemyHeal,
                                       BonusAppear,
                                       BonusMagnet,
                                       BonusBomb,
                                       BonusFreeze,
                                       BonusCake,
                                       WorldWallWarning,
                                       WorldMerchantArrive,
                                       WorldMerchantLeave,
                                       UILevelUp,
                                       UICardPick,
                                       UIReroll,
                                       UIBanish,
                                       UISkip,
                                       UIGameOver,
                                       UIPanelSlide,
                                       UIVictory,
                                       UIAchievement,
                                       UIPadlock,
                                       UIAlert,
                                       UIMenuMove,
                                       UIMenuConfirm,
                                       UIMenuPage,
                                       UIMenuValue,
                                       UIIntroDrop,
                                       UIIntroSplash,
                                       UIIntroBand,
                                       UIIntroLogo,
                                       UIIntroFinale,
                                       UIIntroOutro,
                                       UILoadingWipeIn,
                                       UILoadingWipeOut,
                                       UIShopBuy,
                                       UIShopDenied,
                                       ItemRevealCommon,
                                       ItemRevealUncommon,
                                       ItemRevealRare,
                                       ItemRevealEpic,
                                       ItemRevealLegendary,
                                       WeaponFireballHit,
                                       WeaponPartyAuraPulse,
                                       WeaponFireworkHit};
    return Cues;
}

// Covers only the fixed tracks. Names of the form "Music.Face.<name>" have no constant and are not
// in this list, so a caller that walks it must deal with face music separately.
const TArray<FName>& GetMusicCues()
{
    static const TArray<FName> Cues = {MusicMenu, MusicGameplay, MusicBoss, MusicGameOver, MusicVictory};
    return Cues;
}

} // namespace ZimbleCues
