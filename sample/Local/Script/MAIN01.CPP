// 第二章 雨夜的车站
// 四月十二日：大雨的晚上，车站月台。爱华说出了要再次搬走的事。
// 章末的选择决定第三章的路线：0 追上去（ExitGotoFlag 到 F_A），1 目送她离开，
// 2 把伞塞到她手里（只有看过一次结局之后才会出现）。

func main()
{
	GRAPH_INI();
	ClearBackgroundAll();

	// 几天过去了。
	RADD("FL_DAY", "4");
	SetCalendar("FL_DAY");
	IncreaseCalendar(1);
	SetBackgroundColor(0, 10, 14, 30);
	FadeBackground(0, "EV_SE01", 1.0);
	ShowDate();
	MES("转学生来了之后的第一个星期，过得比想象中快。");
	MES("白同学还是很少说话，但每天早上都会对我说一声“早安”。只是这样，我就高兴了一整天。");
	RADD("FL_LOVE", "1");

	// 车站，大雨。
	WIN_OFF();
	MUS_STA("BGM03");
	EFF_STA0("RAIN_L1");
	SE_STA0("SE_RAIN_L");
	FadeBackground(0, "BG03", 1.2);
	MES("那天晚上，加奈说的大雨真的来了。我从补习班出来，跑进车站的时候已经全身湿透。");
	MES("月台的长椅上，坐着一个熟悉的身影。");

	SetPosition(0, 320, 0);
	SetCharacterColor(0, 100, 108, 128);
	SetCharacter(0, "AI_A");
	SetCharacterAlpha(0, 0, 1);
	ShowCharacter(0, 0, 1, 0.8);
	SetCharacterFlutter(0, 1);
	WAIT(0.8);
	SetMessageColor("  ");
	MES("【CH】白同学？你怎么在这里？也没有带伞吗？");
	SetMessageColor("AI");
	ShowMessage("AI", "AI005", "【AI】……陈同学。我在等末班车。");
	ShowMessage("AI", "AI006", "【AI】雨太大了，电车好像晚点了。");
	SetMessageColor("  ");
	MES("【CH】那我陪你一起等吧。反正我也要坐这班车。");
	SetMessageColor("AI");
	ShowMessage("AI", "AI025", "【AI】……谢谢。");
	SetMessageColor("  ");
	MES("我们并排坐在长椅上，谁都没有说话。雨水顺着屋檐落下来，在月台边上连成一道帘子。");
	MES("【CH】那个……在这里的生活，还习惯吗？");
	SetMessageColor("AI");
	ShowMessage("AI", "AI026", "【AI】嗯。美绪同学每天都会跟我说话，唐同学也很有趣。……这个班，很温暖。");
	SetCharacterFlutter(0, 0);

	// 站内广播。
	SE_PLY1("SE_PHONE");
	SetMessageColor("MA");
	ShowMessage("MA", "MA001", "【MA】各位乘客请注意，受大雨影响，开往樱坂方向的列车将晚点约二十分钟。");
	ShowMessage("MA", "MA002", "【MA】给您带来不便，敬请谅解。");

	// 雷声：画面闪白、震动。
	MUS_STA("BGM04");
	FILT_IN(0.1, 65535);
	SE_PLY1("SE_THUNDER");
	VIB_DOKA();
	EffectStart(2, "QUA2_BG");
	FILT_OUT(0.4);
	WAIT(0.6);
	EffectStop(2);
	VIB_STP();
	SetMessageColor("AI");
	FadeCharacter(0, "AI_B");
	ShowMessage("AI", "AI007", "【AI】……好大的雷。");
	SetMessageColor("  ");
	MES("她缩了缩肩膀，然后好像下定了决心似的，转过头来看着我。");

	// 心跳：她的脸出现在画面左上方。
	VIB_DOUKI();
	SE_STA1_L("SE_HEART_L");
	EFF_STA1("KAPPA_BG");
	SetFace(2, "FACE_AI");
	SetFaceCoord(2, 0.04, 0.06, 0.22, 0.29);
	SetFaceAlpha(2, 0);
	SetFaceToAlpha(2, 1);
	StartFace(2, 0.8);
	SetMessageColor("AI");
	ShowMessage("AI", "AI008", "【AI】陈同学，其实……我下个月又要转学了。爸爸的工作，总是在搬家。");
	ShowMessage("AI", "AI009", "【AI】所以我一直不敢和大家太亲近。反正很快就要说再见了。");
	SetMessageColor("  ");
	MES("【CH】……");
	SetMessageColor("AI");
	ShowMessage("AI", "AI010", "【AI】可是，我一直想回到这个城市。小时候，我在这里和一个男孩子做过约定。");
	SetMessageColor("  ");
	MES("坡道。樱花树。树洞里的信。八年前的那个女孩，果然就是——");
	SE_STP1();
	EFF_STP1();
	ClearFace(2);

	// 列车进站：速度线和震动。
	SE_PLY0_L("SE_TRAIN");
	VIB_BOKA();
	EFF_STA1("FUDA_SPL");
	EffectStart(2, "QUA_XY2");
	SetCharacterColor(0, 128, 128, 128);
	WAIT(1.5);
	EffectStop(2);
	EffectStart(2, "QUAV3_BG");
	WAIT(0.4);
	EffectStop(2);
	VIB_STP();
	EFF_STP1();
	EFF_STP0();
	EFF_STA0("RAIN_C0");
	MUS_STA("BGM03");
	SE_STA0_L("SE_RAIN_L");
	SetMessageColor("AI");
	ShowMessage("AI", "AI011", "【AI】电车来了。……谢谢你陪我等车，陈同学。晚安。");

	// 她站起来，向车门走去。
	MoveCharacter(0, 480, 0, 1.2);
	WAIT(0.6);

	// 选择之前先算出隐藏选项的条件：读过结局 A 或 B 的话 FL_HID 不为 0。
	RCOMBO2("FL_HID", "SF_END_A", "SF_END_B");
	RSET("FL_TMP", "FL_LOVE");
	RMUL("FL_TMP", "10");
	RDIV("FL_TMP", "4");
	RMOD("FL_TMP", "7");
	ROR("FL_TMP", "8");
	RAND("FL_TMP", "12");
	RXOR("FL_TMP", "8");
	RSUB("FL_TMP", "1");

	SELECT("FL_CHO", 3);
	SELDT("追上去叫住她", "ON");
	SELDT("目送她离开", "ON");
	SELDT("把伞塞到她手里", "FL_HID");

	SE_STP0();
	CaseGoto(0, "RouteA");
	CaseGoto(1, "RouteB");
	CaseGoto(2, "RouteC");

RouteB:
	SetMessageColor("  ");
	SE_STA1("SE_DOOR");
	MES("我什么也没说。车门关上的声音被雨声吞没了。");
	ClearCharacter(0);
	MES("【CH】……约定，吗。");
	RSUB("FL_LOVE", "1");
	EXT_GOTO("MAIN02");

RouteC:
	SetMessageColor("  ");
	MES("我把书包里的折叠伞拿出来，塞到了她的手里。");
	if (RGET("FL_UMB") == 1) {
		MES("加奈的提醒，原来是为了这一刻。");
	}
	SetMessageColor("AI");
	ShowMessage("AI", "AI012", "【AI】诶？可是，这样陈同学你会淋湿的……");
	SetMessageColor("  ");
	MES("【CH】没关系。下次见面的时候，再还给我就好。");
	RADD("FL_LOVE", "2");
	EXT_GOTO("MAIN02");

RouteA:
	SetMessageColor("  ");
	MES("【CH】白同学！等一下！");
	SetCharacterAlpha(0, 1, 1);
	ChangeCharacter(0, 320, 0, 1.0, 0.5);
	WAIT(0.5);
	MES("她在车门前停了下来。我深吸一口气，把心里的话说了出来。");
	MES("【CH】八年前，坡道上的那棵樱花树……和你做约定的人，是我。");
	if (RGET("FL_LOVE") >= 2) {
		SetMessageColor("AI");
		ShowMessage("AI", "AI013", "【AI】……我知道。从第一天早上，你对我说“早安”的时候，我就知道了。");
	} else {
		SetMessageColor("AI");
		ShowMessage("AI", "AI014", "【AI】……原来，是你。");
	}
	RADD("FL_LOVE", "1");
	ExitGotoFlag("MAIN02", "A");
}
