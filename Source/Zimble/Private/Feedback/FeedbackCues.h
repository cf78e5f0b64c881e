// The cue names the code asks for, built once. The group word before the first point tells the
// domain; a name may be both an effect and a sound ("Enemy.Blast"). Libraries may hold more.
#pragma once

#include "CoreMinimal.h"

namespace ZimbleCues
{
// Effects (keys of the effect library).
inline const FName PlayerDashTrailFx{TEXT("Player.DashTrail")};
// Inline gives all the source files that include this header one shared object per name. The names
// are const rather than constexpr because building an FName from text enters it in the engine's
// name table at run time.
inline const FName PlayerSkidDustFx{TEXT("Player.SkidDust")};
inline const FName ChestAuraFx{TEXT("Chest.Aura")};
inline const FName ChestOpenBurstFx{TEXT("Chest.OpenBurst")};
inline const FName EnemyProjectileTrailFx{TEXT("Enemy.ProjectileTrail")};
// Equal to EnemyBlast below, since both are built from the same text. Only the library that is
// asked decides whether the name means an effect or a sound; the Fx suffix exists in code alone.
inline const FName EnemyBlastFx{TEXT("Enemy.Blast")};
inline const FName PlayerPerfectDashWaveFx{TEXT("Player.PerfectDashWave")};
// Shares its text with the sound PlayerLeapImpact, as PlayerResumeBreathFx and PlayerShakeBoxFx do
// with theirs. Changing the text on one side only breaks the pair.
inline const FName PlayerLeapImpactFx{TEXT("Player.LeapImpact")};
inline const FName PlayerRibbonWaveFx{TEXT("Player.RibbonWave")};
inline const FName PlayerResumeBreathFx{TEXT("Player.ResumeBreath")};
inline const FName PlayerGoldenSpecialFx{TEXT("Player.GoldenSpecial")};
inline const FName PlayerShakeBoxFx{TEXT("Player.ShakeBox")};
// A separate key from "Player.ShakeBox", not a variant found through it: FName lookup matches
// whole names, so the points carry no hierarchy.
inline const FName PlayerShakeBoxDistortionFx{TEXT("Player.ShakeBoxDistortion")};
// Sounds (keys of the sound library's sounds).
inline const FName PlayerDash{TEXT("Player.Dash")};
// The text is the key, not the constant's identifier. Renaming the constant is harmless to
// content, but changing the text needs the same change in the library entry. FName comparison
// ignores case, so two texts differing only in case are one cue.
inline const FName PlayerSpecial{TEXT("Player.Special")};
inline const FName PlayerHurt{TEXT("Player.Hurt")};
inline const FName PlayerZap{TEXT("Player.Zap")};
inline const FName PlayerThunder{TEXT("Player.Thunder")};
inline const FName PlayerPieSplat{TEXT("Player.PieSplat")};
inline const FName PlayerFreeze{TEXT("Player.Freeze")};
inline const FName PlayerLaser{TEXT("Player.Laser")};
inline const FName PlayerLastStand{TEXT("Player.LastStand")};
inline const FName PlayerPerfectDash{TEXT("Player.PerfectDash")};
inline const FName PlayerLeapImpact{TEXT("Player.LeapImpact")};
// Has a different text from the effect PlayerRibbonWaveFx, so neither name can stand in for the
// other.
inline const FName PlayerRibbonWind{TEXT("Player.RibbonWind")};
inline const FName PlayerResumeBreath{TEXT("Player.ResumeBreath")};
inline const FName PlayerGoldenReady{TEXT("Player.GoldenReady")};
inline const FName PlayerUltimateReady{TEXT("Player.UltimateReady")};
inline const FName PlayerShakeBox{TEXT("Player.ShakeBox")};
inline const FName PlayerDeath{TEXT("Player.Death")};
inline const FName PlayerRevive{TEXT("Player.Revive")};
inline const FName PlayerSlap{TEXT("Player.Slap")};
inline const FName ChestSpawn{TEXT("Chest.Spawn")};
inline const FName ChestAuraLoop{TEXT("Chest.AuraLoop")};
inline const FName ChestOpen{TEXT("Chest.Open")};
inline const FName ChestRollTick{TEXT("Chest.RollTick")};
inline const FName PickupCandy{TEXT("Pickup.Candy")};
inline const FName PickupCoin{TEXT("Pickup.Coin")};
inline const FName PickupCakeSlice{TEXT("Pickup.CakeSlice")};
inline const FName EnemyPop{TEXT("Enemy.Pop")};
inline const FName EnemyShielded{TEXT("Enemy.Shielded")};
inline const FName EnemyBossSpawn{TEXT("Enemy.BossSpawn")};
inline const FName EnemyElite{TEXT("Enemy.Elite")};
inline const FName EnemyTelegraph{TEXT("Enemy.Telegraph")};
inline const FName EnemyCharge{TEXT("Enemy.Charge")};
inline const FName EnemyBlast{TEXT("Enemy.Blast")};
inline const FName EnemyEnrage{TEXT("Enemy.Enrage")};
inline const FName EnemyBossDown{TEXT("Enemy.BossDown")};
inline const FName EnemyHeal{TEXT("Enemy.Heal")};
inline const FName BonusAppear{TEXT("Bonus.Appear")};
inline const FName BonusMagnet{TEXT("Bonus.Magnet")};
inline const FName BonusBomb{TEXT("Bonus.Bomb")};
inline const FName BonusFreeze{TEXT("Bonus.Freeze")};
inline const FName BonusCake{TEXT("Bonus.Cake")};
// Asked for when the player bumps a locked face: HandleLockedFaceBumped plays it at the player
// pawn's location, and skips it when there is no pawn.
inline const FName WorldWallWarning{TEXT("World.WallWarning")};
inline const FName WorldMerchantArrive{TEXT("World.MerchantArrive")};
inline const FName WorldMerchantLeave{TEXT("World.MerchantLeave")};
inline const FName UILevelUp{TEXT("UI.LevelUp")};
inline const FName UICardPick{TEXT("UI.CardPick")};
inline const FName UIReroll{TEXT("UI.Reroll")};
inline const FName UIBanish{TEXT("UI.Banish")};
inline const FName UISkip{TEXT("UI.Skip")};
// Distinct from MusicGameOver: the group word makes "UI.GameOver" and "Music.GameOver" two names.
// UIVictory and MusicVictory differ in the same way.
inline const FName UIGameOver{TEXT("UI.GameOver")};
inline const FName UIPanelSlide{TEXT("UI.PanelSlide")};
inline const FName UIVictory{TEXT("UI.Victory")};
inline const FName UIAchievement{TEXT("UI.Achievement")};
inline const FName UIPadlock{TEXT("UI.Padlock")};
inline const FName UIAlert{TEXT("UI.Alert")};
inline const FName UIMenuMove{TEXT("UI.MenuMove")};
inline const FName UIMenuConfirm{TEXT("UI.MenuConfirm")};
inline const FName UIMenuPage{TEXT("UI.MenuPage")};
inline const FName UIMenuValue{TEXT("UI.MenuValue")};
inline const FName UIIntroDrop{TEXT("UI.IntroDrop")};
inline const FName UIIntroSplash{TEXT("UI.IntroSplash")};
inline const FName UIIntroBand{TEXT("UI.IntroBand")};
inline const FName UIIntroLogo{TEXT("UI.IntroLogo")};
inline const FName UIIntroFinale{TEXT("UI.IntroFinale")};
inline const FName UIIntroOutro{TEXT("UI.IntroOutro")};
inline const FName UILoadingWipeIn{TEXT("UI.LoadingWipeIn")};
inline const FName UILoadingWipeOut{TEXT("UI.LoadingWipeOut")};
inline const FName UIShopBuy{TEXT("UI.ShopBuy")};
inline const FName UIShopDenied{TEXT("UI.ShopDenied")};
// These names have two points. The group is the word before the first one, "Item"; cutting at the
// last point would give "Item.Reveal" instead.
inline const FName ItemRevealCommon{TEXT("Item.Reveal.Common")};
inline const FName ItemRevealUncommon{TEXT("Item.Reveal.Uncommon")};
inline const FName ItemRevealRare{TEXT("Item.Reveal.Rare")};
inline const FName ItemRevealEpic{TEXT("Item.Reveal.Epic")};
inline const FName ItemRevealLegendary{TEXT("Item.Reveal.Legendary")};
// The middle word names the weapon and the last one the moment, so "Weapon.Fireball.Hit" and
// "Weapon.Firework.Hit" share both group and ending and differ only in the middle.
inline const FName WeaponFireballHit{TEXT("Weapon.Fireball.Hit")};
inline const FName WeaponPartyAuraPulse{TEXT("Weapon.PartyAura.Pulse")};
inline const FName WeaponFireworkHit{TEXT("Weapon.Firework.Hit")};
// Music (keys of the sound library's music); face music is "Music.Face.<name>".
inline const FName MusicMenu{TEXT("Music.Menu")};
// Music has keys of its own in the sound library, so a name from this group must be looked up
// among the music and not among the sounds.
inline const FName MusicGameplay{TEXT("Music.Gameplay")};
inline const FName MusicBoss{TEXT("Music.Boss")};
inline const FName MusicGameOver{TEXT("Music.GameOver")};
inline const FName MusicVictory{TEXT("Music.Victory")};

// Every name the code asks for, by library.
const TArray<FName>& GetEffectCues();
// Add a new sound constant to this list's definition as well; declaring it above does not enter
// it.
const TArray<FName>& GetSoundCues();
const TArray<FName>& GetMusicCues();
} // namespace ZimbleCues
