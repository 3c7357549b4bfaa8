// 回忆：八年前的樱花树下。由 MAIN00 以 EXT_CALLX 调用，结束时 RET 回到教室。
func main()
{
	FADE_OUT(0.8);
	ClearCharacterAll();
	MUS_STA("BGM02");
	SetBackground(0, "EV_MI01");
	EffectStart(2, "BGI05A");
	EFF_STA0("YURAYURA");
	FADE_IN(1.0);
	FILT_IN(1.0, 22883);

	MES("八年前的春天。坡道尽头有一棵很老的樱花树。");
	MES("我和美绪每天放学都会跑到那里去玩。可是有一段时间，树下总是坐着一个不认识的女孩。");

	// 女孩的脸浮现在画面左边，慢慢放大、转正。
	SetFace(0, "FACE_AI");
	SetFaceUV(0, 0, 0, 1, 1);
	SetFaceCoord(0, 0.05, 0.12, 0.22, 0.29);
	SetFaceRotate(0, 0.16, 0.26, -20);
	SetFaceScale(0, 0.8, 0.8);
	SetFaceAlpha(0, 0);
	SetFaceToAlpha(0, 1);
	SetFaceToRotate(0, 0);
	SetFaceToScale(0, 1, 1);
	SetFaceToCoord(0, 0.06, 0.1, 0.24, 0.32);
	SetFaceToUV(0, 0, 0, 1, 1);
	StartFace(0, 1.5);
	SetMessageColor("AM");
	ShowMessage("UNK", "AI003", "【UNK】……你们也喜欢这棵树吗？");
	SetMessageColor("  ");
	MES("【CH】嗯！这是我们的秘密基地！你叫什么名字？");
	SetMessageColor("AM");
	ShowMessage("UNK", "AI004", "【UNK】名字……等樱花再开的时候，我再告诉你吧。");

	// 一张白色的纸片贴在画面上，然后褪去。
	SetFace(1, "BG_WHITE");
	SetFaceCoord(1, 0, 0, 1, 1);
	SetFaceAlpha(1, 0);
	SetFaceToAlpha(1, 0.6);
	StartFace(1, 0.8);
	WAIT(0.9);
	SetFaceColor(1, 128, 110, 120);
	SetFaceToAlpha(1, 0);
	StartFace(1, 0.8);
	WAIT(0.9);
	ClearFace(1);

	// 她留下了一封信：信上的字一行一行地浮现出来。
	SetMessageColor("  ");
	MES("第二年春天，她没有再出现。树洞里只留下了一封信。");
	WIN_OFF();
	CreateImageMessage(4, "IMGMSG01", 0.1, 0.3, 0.8, 0.4);
	ShowImageMessage(0);
	WAIT(0.6);
	ShowImageMessage(1);
	WAIT(0.6);
	ShowImageMessage(2);
	WAIT(0.6);
	ShowImageMessage(3);
	WAIT(1.5);
	MES("“约好了哦。下一次樱花开的时候，我一定会回来。”");
	WIN_OFF();
	ClearImageMessage();
	WAIT(1.0);
	DeleteImageMessage();
	ClearFace(0);

	SetReadyCG("EV_MI01");
	FILT_OUT(0.8);
	EFF_STP0();
	EffectStop(2);
	FADE_OUT(0.8);
	SetBackground(0, "BG02");
	MUS_STA("BGM01");
	FADE_IN(0.8);
	MES("……回过神来的时候，班会已经结束了。");
	RET();
}
