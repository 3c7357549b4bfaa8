// 第三章 晴天之约
// 三条路线和它们的结局。路线 A 由 MAIN01 以 ExitGotoFlag 从 F_A 开始；
// 路线 B、C 经 EXT_GOTO 从头开始，按选择的结果 FL_CHO 分支。
// 每个结局都会打开标题画面的附加内容，然后回到标题画面。

// 片尾：背景、遮罩和帧动画，最后解锁附加内容。
func Finale()
{
	WIN_OFF();
	EFF_STP0();
	EFF_STP1();
	EffectStop(2);
	ClearCharacterAll();
	MUS_FLG("BGM05");

	// 天空铺在下面，坡道半透明地叠在上面，一边晃动一边淡出。
	ClearBackgroundAll();
	SetFadeAlpha(1, 0, 0.6);
	FadeBackgroundW(0, 1, "BG06", "BG01", 1.5);
	SetBackgroundFlutter(1, 2);
	SetFadeAlpha(0, 1, 1);
	SetStartRect(0, 0, 0, 640, 448);
	SetEndRect(0, -64, -45, 768, 538);
	SetFadeAlpha(1, 0.6, 0);
	FadeAndScaleBackgroundW(0, 1, 3.0);
	SetBackgroundFlutter(1, 0);
	ClearBackground(1, 0.5);
	EFF_STA0("FUDA_BG");

	StartFrameAnimation("BGIANM01", 8);
	WAIT(0.6);
	EFF_STP0();
	MES("春天又来了。%K%N");
	MES("坡道上的樱花，%K%N");
	MES("今年也会准时开放吧。%K%O030");

	// 黑色遮罩慢慢盖上画面，再从中间揭开。
	WIN_OFF();
	CreateFade(1);
	SetFadeColor(0, 0, 0);
	StartFade(1, 1, 1.2);
	WAIT(1.4);
	ClearBackgroundAll();
	SetBackground(0, "BG06");
	StartFade(1, 0, 1.0);
	WAIT(1.3);
	ClearFade();
	LoopFrameAnimation("BGIANM01");
	WAIT(1.0);
	EndFrameAnimation();
	AlphaFrameAnimation("BGIANM01", 0);
	MES("《樱花坡道》　完");
	EndFrameAnimation();

	RSET("SF_OMAKE_ENA", "1");
	RSET("SF_ALBUM_ENA", "1");
	RSET("SF_MUSIC_ENA", "1");
	RSET("SF_MOVIE_ENA", "1");
	RSET("SF_CHAPTER_ENA", "1");
	RSET("SF_CLRLST_ENA", "1");
	SetReadyMusic("BGM04");
	WIN_OFF();
	FADE_OUT(1.5);
	MUS_STP();
	SE_STP0();
	SE_STP1();
}

func main()
{
	GRAPH_ERS();
	RADD("FL_DAY", "2");
	SetCalendar("FL_DAY");
	SWITCH("FL_CHO", 0);
	CaseGoto(1, "F_B");
	CaseGoto(2, "F_C");

F_A:
	// 路线 A：晴天的约定。
	SetMessageColor("AI");
	ShowMessage("AI", "AI015", "【AI】我会跟爸爸好好谈一谈。就算还是要走，这一次我也会好好说再见。");
	ShowMessage("AI", "AI016", "【AI】然后……等樱花再开的时候，我一定会回来。这一次，是真正的约定。");
	SetMessageColor("  ");
	MES("车门关上了。她在窗户后面向我挥手，直到电车消失在雨里。");
	ClearCharacterAll();
	EFF_STP0();
	SE_STP0();

	// 那天夜里，她在灯下重读那封旧信。
	WIN_OFF();
	MUS_STA("BGM02");
	FadeBackground(0, "EV_AI01", 1.5);
	MES("那天夜里，我收到了一条短信。%K%N");
	MES("“谢谢你记得。晚安。”%K%N");
	MES("短短的一句话，我看了很多遍。%K%O060");

	// 第二天早上，雨停了。
	WIN_OFF();
	FADE_OUT(1.0);
	ClearBackgroundAll();
	SetBackground(0, "BG01");
	IncreaseCalendar(1);
	FADE_IN(1.0);
	ShowDate();
	MUS_STA("BGM05");
	EFF_STA0("LENS_00");
	EFF_STA1("Arrow2D1");
	MES("第二天早上，雨停了。坡道上的樱花被雨打落了不少，却依然开得很好。");
	SetPosition(0, 200, 0);
	SetPosition(1, 440, 0);
	FadeCharacterW(0, 1, "MI_B", "AI_B");
	SetMessageColor("MI");
	ShowMessage("MI", "MI007", "【MI】早安！阿澈，爱华说今天要和我们一起走呢！");
	SetMessageColor("AI");
	ShowMessage("AI", "AI017", "【AI】早安，陈同学。……不，阿澈。");
	SetMessageColor("MI");
	ShowMessage("MI", "MI008", "【MI】诶？诶？！你们什么时候变得这么熟了？！");
	SetMessageColor("  ");
	MES("那天的天空很蓝。我想，我会一直记得这一天。");
	EFF_STP1();
	RSET("SF_END_A", "1");
	goto Fin;

F_B:
	// 路线 B：雨中的背影。
	ClearBackgroundAll();
	// 雨下在窗外：房间里只听得见雨声。
	SetBackground(0, "BG07");
	MUS_STA("BGM03");
	SE_PLY_L("SE_RAIN_L");
	ShowDate();
	MES("第二天，雨还在下。我一整天都没有出门。");
	MES("【CH】明明有那么多话想说……");
	EFF_STA1("HAMON_A13D");
	SE_PLY1("SE_PHONE");
	WAIT(1.0);
	SetMessageColor("MI");
	ShowMessage("MI", "MI009", "【MI】阿澈！你现在马上来车站！快点！");
	EFF_STP1();

	// 车站：两把伞。
	WIN_OFF();
	FadeBackground(0, "EV_AM01", 1.2);
	EFF_STA0("RAIN_L1B");
	SetMessageColor("  ");
	MES("我跑到车站，看见两把伞并排站在月台上。红色的是美绪，蓝色的是——");
	SetMessageColor("MI");
	ShowMessage("MI", "MI010", "【MI】她说有东西忘了给你，特地坐早班车回来的。笨蛋，还不快过去。");
	SetMessageColor("AI");
	ShowMessage("AI", "AI018", "【AI】这是八年前就该给你的东西。……我会给你写信的。每个春天都写。");
	SetMessageColor("  ");
	EffectStart(2, "Rotate3D2");
	EFF_STP0();
	SE_STP0();
	EFF_STA0("RADIATION_03");
	MES("她递给我一张蓝色的护身符。上面写着：“再会”。");
	EffectStop(2);
	EffectStart(2, "QUA_XY1");
	WAIT(0.3);
	EffectStart(2, "QUA2_BGA");
	WAIT(0.3);
	EffectStart(2, "QUA3_BG");
	WAIT(0.3);
	EffectStop(2);
	MES("电车开动了。这一次，我一直挥手，直到再也看不见为止。");
	RSET("SF_END_B", "1");
	goto Fin;

F_C:
	// 路线 C：共撑一把伞。雨停后的傍晚，夕阳照在湿漉漉的月台上。
	ClearBackgroundAll();
	SetBackground(0, "BG08");
	EFF_STA0("LENS_00");
	SE_PLY1_L("SE_WIND_L");
	MUS_STA("BGM05");
	ShowDate();
	MES("第二天傍晚，雨过天晴。我在车站又看见了她，手里拿着我的折叠伞。");
	FadeBackground(0, "EV_ET01", 1.5);
	SetPosition(0, 320, 0);
	SetCharacter(0, "AI_B");
	SetCharacterAlpha(0, 0, 1);
	ShowCharacter(0, 0, 1, 0.8);
	WAIT(0.8);
	SetMessageColor("AI");
	ShowMessage("AI", "AI019", "【AI】伞，还给你。还有……我跟爸爸说了，这一次，我想留下来。");
	ShowMessage("AI", "AI020", "【AI】爸爸答应了。在毕业之前，我都会在这里。");
	SetMessageColor("  ");
	EffectStart(2, "TextureFly1");
	MES("【CH】真的吗？！");
	EffectStart(2, "TextureFly2");
	WAIT(0.5);
	EffectStart(2, "TextureFly3");
	WAIT(0.5);
	EffectStart(2, "TextureFly4");
	EFF_STA1("Rotate3D1");
	SetMessageColor("AI");
	ShowMessage("AI", "AI021", "【AI】嗯。所以，明年的樱花，我们一起去看吧。");
	EFF_STP1();
	EffectStop(2);
	EffectStart(2, "COCKTAILLIGHT");
	SetMessageColor("MI");
	ShowMessage("MI", "MI011", "【MI】（远处）喂——！你们两个，在那边偷偷摸摸地干什么呢！");
	SetMessageColor("TO");
	ShowMessage("TO", "TO009", "【TO】（远处）哈哈，看来这个春天会很热闹啊。");
	EffectStop(2);
	SE_STP1();
	RSET("SF_END_C", "1");

Fin:
	Finale();
	GameEnd();
}
