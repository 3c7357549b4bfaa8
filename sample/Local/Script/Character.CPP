// 人物表：代码、名字、表情数。立绘为 Character\<代码>\<代码>_A.KPT（平静）和 _B.KPT（笑）。
func main()
{
	SetCharacter("MI", "林美绪", 2);
	SetFace("MI", 1, 0, 0);
	SetFace("MI", 2, 1, 0);
	SetCharacter("AI", "白爱华", 2);
	SetFace("AI", 1, 0, 0);
	SetFace("AI", 2, 1, 0);
	SetCharacter("TO", "唐透", 2);
	SetFace("TO", 1, 0, 0);
	SetFace("TO", 2, 1, 0);
	SetCharacter("SE", "濑名老师", 2);
	SetFace("SE", 1, 0, 0);
	SetFace("SE", 2, 1, 0);
}
