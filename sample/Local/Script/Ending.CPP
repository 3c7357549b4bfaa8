// 结局表：系统标志、结局名称。
func main()
{
	SetEnd("SF_END_A", "晴天的约定");
	SetEnd("SF_END_B", "雨中的背影");
	SetEnd("SF_END_C", "共撑一把伞");
}
