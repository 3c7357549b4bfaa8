// 故事停在画面之下的测试场景：一行短的字，一个三秒的等待，然后一行长的字。
func main()
{
	GRAPH_ERS();
	SetBackground(0, "BG01");
	MES("短的一行字。");
	WAIT(3);
	MES("等待之后的一行字，比第一行长得多，长得多，长得多。");
	MES("最后一行。");
	GameEnd();
}
