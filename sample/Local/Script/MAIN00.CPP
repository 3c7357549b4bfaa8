// 第一章 樱花坡道
// 四月七日：新学期的第一天。坡道上的相遇、开场动画、教室里的转学生、屋顶的黄昏和夜里的电话。
// 中途以 EXT_CALLX 调用回忆脚本 SUB00，结束时以 EXT_GOTO 进入 MAIN01。

// 把四个位置的立绘清空并恢复默认状态。
func ResetSlots()
{
	DeleteCharacter(0);
	DeleteCharacter(1);
	DeleteCharacter(2);
	DeleteCharacter(3);
	SetPosition(0, 320, 0);
	SetPosition(1, 320, 0);
	SetPosition(2, 320, 0);
	SetPosition(3, 320, 0);
}

func main()
{
	GRAPH_ERS();
	SetBackgroundColor(0, 0, 0, 0);
	RSET("FL_LOVE", "0");
	RSET("FL_DAY", "0");
	RSET("FL_UMB", "0");

	// 序：黑底上的竖排独白，光点在画面中旋转。
	ALFrameAnimation("BGIANM01");
	MES("那一年的春天，%K%N");
	MES("樱花开得比往年都早。%K%N");
	MES("坡道尽头的那棵老树下，%K%N");
	MES("好像有人一直在等我。%K%O030");
	EndFrameAnimation();
	WIN_OFF();

	// 樱花坡道，早晨。
	MUS_STA("BGM01");
	SetCalendar("FL_DAY");
	FadeBackground(0, "BG01", 1.5);
	ShowDate();
	EFF_STA0("LENS_00");
	EffectStart(2, "FT_KAI1");

	// 镜头从坡道的上半部分慢慢移到整幅画面。
	SetFadeAlpha(0, 1, 1);
	SetStartUV(0, 0, 0, 320, 224);
	SetEndUV(0, 0, 0, 640, 448);
	FadeAndScaleBackground(0, "", 2.5);
	SetFadeAlpha(0, 0, 1);

	MES("新学期的第一天。我踩着满地的花瓣，一步一步走上学校前那条长长的坡道。");
	MES("【CH】……好困。春假结束得也太快了吧。");
	SE_PLY0("SE_STEP");
	MES("身后传来一阵急促的脚步声。");

	// 美绪从右边跑进画面，气喘吁吁。
	SetPosition(0, 760, 0);
	SetCharacter(0, "MI_A");
	OpenCharacterVibration(0);
	MoveCharacter(0, 320, 0, 0.8);
	WAIT(0.9);
	SetMessageColor("MI");
	ShowMessage("MI", "MI001", "【MI】阿澈——！等等我啦！");
	ShowMessage("MI", "MI002", "【MI】呼、呼……你走得也太快了，人家从车站一路追过来的。");
	CloseCharacterVibration(0);
	SetMessageColor("  ");
	MES("【CH】美绪？你不是说今天要早点到学校帮社团招新吗？");
	SetMessageColor("MI");
	FadeCharacter(0, "MI_B");
	ShowMessage("MI", "MI003", "【MI】嘿嘿，睡过头了。所以才要跟你一起走嘛，迟到也有个伴。");
	SetMessageColor("  ");
	MES("林美绪，住在我家隔壁的青梅竹马。从幼儿园开始，她就一直是这个样子。");

	// 美绪转头看樱花，头微微一偏。
	RotateCharacter(0, -6);
	SetMessageColor("MI");
	ShowMessage("MI", "MI004", "【MI】你看，今年的樱花开得好早。坡道整个都变成粉红色了。");
	RotateCharacter(0, 0);

	// 唐透从左边出现，美绪让到一旁。
	ChangeCharacter(0, 200, 0, 1.0, 0.6);
	SetPosition(1, 440, 0);
	FadeCharacter(1, "TO_A");
	SetMessageColor("TO");
	ShowMessage("TO", "TO001", "【TO】哟，两位一大早就这么亲密啊。");
	SetMessageColor("MI");
	ShowMessage("MI", "MI005", "【MI】透！才、才不是呢！只是刚好碰到而已！");
	SetMessageColor("TO");
	FadeCharacter(1, "TO_B");
	ShowMessage("TO", "TO002", "【TO】好好好，刚好碰到。对了，听说今天我们班要来一个转学生。");
	SetMessageColor("  ");
	MES("【CH】转学生？这个时候？");
	SetMessageColor("TO");
	ShowMessage("TO", "TO003", "【TO】据说是个很安静的女生。好了，快走吧，第一天就迟到会被濑名老师念的。");

	// 三人一起往上走：立绘一起放大一点再退场。
	SetCharacterAlpha(0, 1, 1);
	SetCharacterAlpha(1, 1, 1);
	ScaleCharacter(0, 1.1, 1.1, 0.5);
	ScaleCharacter(1, 1.1, 1.1, 0.5);
	WAIT(0.6);
	ClearCharacterAll();
	EFF_STP0();
	EffectStop(2);

	// 开场动画。
	WIN_OFF();
	PlayMovie("OP", "BGM05");
	SetReadyMusic("BGM05");

	// 教室：白色的遮罩从左向右盖住画面，换好背景后再揭开。
	FadeCover(0, 255, 255, 255, 1, 1.0);
	ResetSlots();
	SetBackground(0, "BG02X");
	SE_PLY("SE_CHIME");
	FadeClean(1, 1.0);
	MUS_STA("BGM01");
	MES("上课铃响的时候，我们刚好冲进教室。");

	// 位置小的槽画在上面：老师在槽 3，爱华在槽 2，她走上前时就站到老师前面。
	SetPosition(3, 390, 0);
	SetPosition(2, 530, 0);
	SetCharacterAlpha(2, 0, 1);
	FadeCharacterW(3, 2, "SE_A", "AI_A");
	SetMessageColor("SE");
	ShowMessage("SE", "SE001", "【SE】各位同学早上好。新学期第一天，先给大家介绍一位新同学。");
	ShowMessage("SE", "SE002", "【SE】白同学，来，跟大家打个招呼吧。");

	// 爱华向前走了一步。
	SetCharacterAlpha(2, 1, 1);
	MoveScaleCharacter(2, 480, 10, 1.12, 1.12, 0.8);
	EFF_STA1("HAMON_BG0");
	WAIT(0.9);
	SetMessageColor("AI");
	ShowMessage("AI", "AI001", "【AI】……我叫白爱华。请多指教。");
	EFF_STP1();
	SetMessageColor("  ");
	MES("声音很轻，像是怕惊动了什么。她抬起头的那一瞬间，我觉得胸口被什么东西轻轻碰了一下。");

	// 教室里四个人都在：美绪和透在左边。
	SetPosition(0, 110, 0);
	SetPosition(1, 250, 0);
	SetCharacterAlpha(0, 0, 1);
	SetCharacterAlpha(1, 0, 1);
	FadeCharacterT(0, 1, 3, "MI_A", "TO_A", "SE_B");
	SetMessageColor("MI");
	ShowMessage("MI", "MI006", "【MI】（小声）阿澈，你在发什么呆呀？");
	SetMessageColor("TO");
	ShowMessage("TO", "TO004", "【TO】（小声）看吧，我说的没错，是个安静的女生。");
	SetMessageColor("SE");
	ShowMessage("SE", "SE003", "【SE】白同学就坐在陈同学旁边吧。陈澈，你要好好照顾新同学哦。");
	SetMessageColor("  ");
	MES("【CH】诶？我？");
	SetMessageColor("AI");
	FadeCharacter(2, "AI_B");
	ShowMessage("AI", "AI002", "【AI】……请多关照，陈同学。");

	// 那个笑容让我想起了很久以前的事。
	SetCharacterScale(2, 1, 1);
	SetCharacterColor(0, 96, 96, 110);
	SetCharacterColor(1, 96, 96, 110);
	SetCharacterColor(3, 96, 96, 110);
	MES("那个笑容……我好像在哪里见过。在很久很久以前，坡道尽头的那棵樱花树下。");
	WIN_OFF();
	EXT_CALLX("SUB00");

	// 回忆结束，回到教室之后。
	SetCharacterColor(0, 128, 128, 128);
	SetCharacterColor(1, 128, 128, 128);
	SetCharacterColor(3, 128, 128, 128);
	ClearCharacterAll();
	ResetSlots();

	// 午休：美绪把桌子拼到了爱华旁边。
	MES("午休的时候，美绪拉着我和透，把桌子拼到了白同学旁边。");
	SetPosition(0, 200, 0);
	SetPosition(1, 440, 0);
	FadeCharacterW(0, 1, "MI_B", "AI_A");
	SetMessageColor("MI");
	ShowMessage("MI", "MI012", "【MI】白同学！一起吃午饭吧！我叫林美绪，就住在阿澈家隔壁。");
	SetMessageColor("AI");
	ShowMessage("AI", "AI022", "【AI】……可以吗？我以为大家都已经有自己的小圈子了。");
	SetMessageColor("MI");
	ShowMessage("MI", "MI013", "【MI】当然可以！多一个人多一份热闹嘛。你看，这是我自己做的煎蛋卷，尝一个？");
	SetMessageColor("AI");
	FadeCharacter(1, "AI_B");
	ShowMessage("AI", "AI023", "【AI】……好吃。甜甜的。");
	SetMessageColor("  ");

	// 第一个选择：和她搭话会让 FL_LOVE 加 1，第二章雨夜里她的回答由它决定。
	SELECT("FL_TALK", 2);
	SELDT("跟她说说这座城市", "ON");
	SELDT("低头吃自己的便当", "ON");
	if (RGET("FL_TALK") == 0) {
		MES("【CH】白同学，这一带要是有不熟悉的地方，随时可以问我。坡道、车站、商店街，我从小就跑遍了。");
		RADD("FL_LOVE", "1");
	} else {
		MES("我没有插话，只是低头吃着自己的便当，偶尔偷偷看她一眼。");
	}
	MES("【CH】美绪的煎蛋卷放了太多糖，只有她自己觉得好吃。");
	SetMessageColor("MI");
	ShowMessage("MI", "MI014", "【MI】阿澈，你刚才是不是说了什么？");
	SetMessageColor("  ");
	MES("【CH】……没什么。");
	ChangeCharacter(0, 140, 0, 1.0, 0.5);
	ChangeCharacter(1, 500, 0, 1.0, 0.5);
	WAIT(0.5);
	SetPosition(2, 320, 0);
	FadeCharacter(2, "TO_B");
	SetMessageColor("TO");
	ShowMessage("TO", "TO010", "【TO】我说白同学，你以前是不是来过这个城市？你说话的口音，跟我们这边很像。");
	SetMessageColor("AI");
	FadeCharacter(1, "AI_A");
	ShowMessage("AI", "AI024", "【AI】……嗯。小时候，在这里住过一年。");
	SetMessageColor("  ");
	MES("她说完，低下头，安静地咬了一口面包。她的目光，好像一直落在窗外的坡道上。");
	ClearCharacterAll();
	ResetSlots();

	// 屋顶，黄昏。画面旋转着切换。
	WIN_OFF();
	SetBackgroundAngle(1, -30, 0);
	SetStartRect(1, -160, -112, 960, 672);
	SetEndRect(1, 0, 0, 640, 448);
	FadeBackground(1, "BG04", 1.2);
	SwapBackground(0, 1);
	ClearBackground(1, 0);
	SetBackgroundAngle(0, 0, 0);
	SetBackgroundAngle(1, 0, 0);
	SetStartRect(0, 0, 0, 640, 448);
	SetStartRect(1, 0, 0, 640, 448);
	MUS_STA("BGM02");
	EFF_STA0("HINOKO_01");
	MES("放学后，我一个人来到了屋顶。夕阳把整个城市染成了橘红色。");

	SetPosition(1, 320, 0);
	SetCharacter(1, "TO_A");
	SetCharacterAlpha(1, 0, 1);
	ShowCharacter(1, 0, 1, 0.6);
	WAIT(0.6);
	SetMessageColor("TO");
	ShowMessage("TO", "TO005", "【TO】果然在这里。你每次有心事都会跑来屋顶。");
	SetMessageColor("  ");
	MES("【CH】……透，你记不记得小时候，坡道上的那个女孩？");
	SetMessageColor("TO");
	ShowMessage("TO", "TO006", "【TO】你是说那个总在樱花树下看书的女孩？后来好像搬走了吧。");
	FadeBackground(0, "EV_TO01", 1.0);
	ClearCharacter(1);
	ShowMessage("TO", "TO007", "【TO】喂，该不会……你觉得白同学就是她？");
	SetMessageColor("  ");
	MES("我没有回答。风吹过屋顶的铁丝网，发出细细的声音。");
	SE_STA1_L("SE_WIND_L");
	SetMessageColor("TO");
	ShowMessage("TO", "TO008", "【TO】不管怎样，想知道的话就去问她啊。你这家伙，总是想太多。");
	SE_STP1();
	EFF_STP0();

	// 夜，自己的房间。妹妹加奈打来电话。
	WIN_OFF();
	FADE_OUT(1.0);
	SetBackground(0, "BG05");
	MUS_STP();
	FADE_IN(1.0);
	MES("晚上，我躺在床上，盯着天花板发呆。");
	SE_PLY1("SE_PHONE");
	WAIT(1.2);
	SetMessageColor("KA");
	ShowMessage("KA", "KA001", "【KA】哥？是我，加奈。明天天气预报说晚上有大雨，记得带伞哦。");
	SetMessageColor("  ");
	MES("【CH】知道了知道了。你在宿舍那边还好吧？");
	SetMessageColor("KA");
	ShowMessage("KA", "KA002", "【KA】好得很！倒是你，听妈妈说你们班来了转学生？是女生吧？嘿嘿。");
	SetMessageColor("  ");
	MES("【CH】……挂了。");
	RSET("FL_UMB", "1");
	PopupForm("得到了物品：折叠伞");
	MES("我把折叠伞塞进书包，关掉了台灯。窗外的月亮很亮，明天大概不会下雨吧。");
	EXT_GOTO("MAIN01");
}
